#pragma once

// Reads the stored records straight from JSON text, without building a
// document first: the fast path of coding::decodeProjects() and
// coding::decodeProject().
//
// It takes only what it can read exactly as the general reader (Qt's parser
// and JsonReader) would: plain JSON whose records follow every strict rule.
// Whenever it meets anything else (a fault, a duplicate key, a number that is
// not a small whole one, an unusual escape, a byte-order mark) it gives
// nothing, and the caller reads the text with the general reader, which
// decides and names the fault.

#include "Project.h"

#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

namespace corvane::RecordReader {

// Told, after each check, how many bytes of the text lie behind the reader:
// it reads them again only to compare a short text with its first copy, or
// when it gives up and the general reader starts over.
using ReadUpTo = std::function<void(qsizetype)>;

// With `answersRepaired`, each project's runs are given the answers' part of
// Project::repair() as they are read, and it tells, project by project,
// whether that changed any answer; nothing for a project whose runs came
// before its brand's names, which were left as read.
std::optional<QList<Project>> projects(QByteArrayView json, const ReadUpTo &readUpTo = {},
                                      std::vector<std::optional<bool>> *answersRepaired = nullptr);
// The projects whose ids are not among `passOver`. A record with one of those
// ids before its runs, as in every written file, is passed over unread, only
// checked as JSON, so what the caller would drop costs no memory; one whose
// id comes after them is read, and left to the caller.
std::optional<QList<Project>> projectsExcept(QByteArrayView json, const QSet<QUuid> &passOver);
std::optional<Project> project(QByteArrayView json);

} // namespace corvane::RecordReader
