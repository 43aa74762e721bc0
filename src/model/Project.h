#pragma once

// The stored records of a tracked brand and their JSON form.

#include "Clock.h"
#include "matching/Detector.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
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

// The answers' part of Project::repair(), run by run, for a reader that
// repairs each run as soon as it is read, while its texts are still in the
// processor's cache (Repair.cpp).
class RunRepair {
public:
    explicit RunRepair(const QStringList &brandNames);
    ~RunRepair();
    RunRepair(const RunRepair &) = delete;
    RunRepair &operator=(const RunRepair &) = delete;
    // Whether any of the run's answers changed.
    bool repair(Run &run);

private:
    class Answers;
    std::unique_ptr<Answers> m_answers;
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

    // The operations every reader and editor shares (ProjectOperations.cpp).

    // The brand, its aliases and its competitors, as the matching reads them.
    NameSet nameSet() const;
    // The prompts not archived, in order.
    QList<Prompt> activePrompts() const;
    // Answers asked per question: 5 when unset, else clamped to 1...10.
    int sampleCount() const;
    // A copy whose runs keep only the active prompts' answers; emptied runs go.
    Project activeOnly() const;
    // The distinct tags of the active prompts, in code-point order.
    QStringList allTags() const;
    // The distinct models that answered, newest check first; with `enough`, the first that many.
    QStringList answerModels(qsizetype enough = 0) const;
    // A copy whose runs keep only that model's answers (an answer without a
    // model counts as its run's); emptied runs go. No model: an unchanged copy.
    Project filtered(const std::optional<QString> &model) const;
    // Makes the prompt list follow the texts of the active prompts: listed
    // prompts become active, unlisted ones are archived when answers refer to
    // them and removed otherwise, new texts are appended as new prompts.
    void setPrompts(const QStringList &texts);
    // The load-time repair of cleaned competitors, brands named that the
    // answer's text bears out, and sentiments only where the brand is found.
    // Returns whether anything changed; a second repair changes nothing (Repair.cpp).
    bool repair();
    // The first part of repair(): the competitors alone, for a project whose
    // runs a RunRepair has repaired as they were read.
    bool repairCompetitors();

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

// The largest file of coded projects read: the projects file, or a project
// as the cloud carries it. A year of daily checks over many prompts makes a
// file of about 86 MB; one twelve times that is past any real use, while
// reading it still fits in an ordinary machine's memory. The bound keeps a
// wrong file (a link to an endless device, a huge unrelated file) from being
// read until memory runs out.
constexpr qint64 largestFile = qint64(1) << 30;

QJsonObject toJson(const Source &);
QJsonObject toJson(const Answer &);
QJsonObject toJson(const Run &);
QJsonObject toJson(const Prompt &);
QJsonObject toJson(const Project &);

QByteArray encode(const Project &, bool pretty = false);
QByteArray encode(const QList<Project> &, bool pretty = true);

// Throws DecodingError naming the first fault found. Plain documents are read
// straight into the records (RecordReader.h); anything else by the document
// readers below, which decide.
Project decodeProject(const QByteArray &json);
QList<Project> decodeProjects(const QByteArray &json);

// The general readers: Qt's parser, then the strict rules over its document.
Project decodeProjectByDocument(const QByteArray &json);
QList<Project> decodeProjectsByDocument(const QByteArray &json);

} // namespace coding

} // namespace corvane
