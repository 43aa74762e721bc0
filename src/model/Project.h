#pragma once

// The stored records of a tracked brand and their JSON form.

#include "Clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

class QJsonObject;

namespace corvane {

struct Source {
    QString url;
    std::optional<QString> title;

    friend bool operator==(const Source &, const Source &);
};

struct Answer {
    QUuid promptID;
    QString text;
    std::optional<QList<Source>> sources;
    std::optional<QString> sentiment;
    std::optional<QStringList> brandsNamed;
    std::optional<QString> model;

    friend bool operator==(const Answer &, const Answer &);
};

struct Run {
    QUuid id = QUuid::createUuid();
    QDateTime at = Clock::nowWholeSeconds();
    QString host;
    QString mode;
    std::optional<QString> model;
    QList<Answer> answers;

    friend bool operator==(const Run &, const Run &);
};

struct Prompt {
    QUuid id = QUuid::createUuid();
    QString text;
    bool archived = false;
    std::optional<QStringList> tags;

    friend bool operator==(const Prompt &, const Prompt &);
};

struct Project {
    QUuid id = QUuid::createUuid();
    QString name;
    QString brand;
    QStringList aliases;
    QStringList competitors;
    QList<Prompt> prompts;
    QList<Run> runs;
    QDateTime createdAt = Clock::nowWholeSeconds();
    std::optional<QString> website;
    std::optional<QString> country;
    std::optional<QString> schedule;
    std::optional<qint64> samples;
    std::optional<QStringList> models;
    std::optional<QDateTime> editedAt;

    friend bool operator==(const Project &, const Project &);
};

size_t qHash(const Source &, size_t seed = 0);
size_t qHash(const Answer &, size_t seed = 0);
size_t qHash(const Run &, size_t seed = 0);
size_t qHash(const Prompt &, size_t seed = 0);
size_t qHash(const Project &, size_t seed = 0);

// JSON coding. Keys are always written in ascending order; `pretty` indents one
// member per line. Reading is strict (see DecodingError) and ignores unknown keys.
namespace coding {

QJsonObject toJson(const Source &);
QJsonObject toJson(const Answer &);
QJsonObject toJson(const Run &);
QJsonObject toJson(const Prompt &);
QJsonObject toJson(const Project &);

QByteArray encode(const Project &, bool pretty = false);
QByteArray encode(const QList<Project> &, bool pretty = true);

// Throws DecodingError naming the first fault found.
Project decodeProject(const QByteArray &json);
QList<Project> decodeProjects(const QByteArray &json);

} // namespace coding

} // namespace corvane
