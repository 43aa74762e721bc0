/*
 * Gives the project record types equality, hashing and JSON coding. Equality compares text with
 * text::equal, and optionals match only when both are absent or both hold equal content. Each
 * qHash feeds, through Hasher, exactly the fields its operator== compares. toJson leaves absent
 * optionals out, and the readers, built on JsonReader, read missing or null members as absent, so
 * the two agree. Encoding is handed to RecordWriter, and decoding tries RecordReader first, then
 * falls back to the document path, whose errors name the path of the bad value.
 */
#include "Project.h"

#include "base/AppError.h"
#include "JsonReader.h"
#include "RecordReader.h"
#include "RecordWriter.h"
#include "base/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvane {

namespace {

// Two optionals match when both are empty, or when both hold values that the text::equal overload
// for T calls equal.
template <typename T> bool equalOpt(const std::optional<T> &a, const std::optional<T> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || text::equal(*a, *b);
}

// Hash combining in field order; an optional feeds a presence marker first.
struct Hasher {
    // Starts as the seed and carries the running hash.
    size_t h;
    // Each value is mixed into the running state together with shifts of the current hash, so the
    // order in which values are fed matters.
    void add(size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); }
    void add(const QString &s) { add(text::hash(s)); }
    void add(const QStringList &l)
    {
        // The length goes in first so list boundaries count: aliases ["a"] with competitors []
        // feeds a different sequence than aliases [] with competitors ["a"].
        add(size_t(l.size()));
        for (const auto &s : l)
            add(s);
    }
    void add(const QUuid &id) { add(::qHash(id)); }
    // Hashed by the instant, so two QDateTime values for the same moment in different zones, which
    // == calls equal, hash alike.
    void add(const QDateTime &d) { add(::qHash(d.toMSecsSinceEpoch())); }
    // Two fixed nonzero values stand for false and true.
    void add(bool b) { add(size_t(b ? 1 : 2)); }
    void add(qint64 v) { add(::qHash(v)); }
    template <typename T> void add(const QList<T> &l)
    {
        add(size_t(l.size()));
        for (const auto &x : l)
            add(corvane::qHash(x));
    }
    template <typename T> void add(const std::optional<T> &o)
    {
        // The marker keeps an absent value apart from a present empty one: absent tags feed only
        // 0x50, while tags [] feed 0x51 and then a length of 0.
        add(size_t(o ? 0x51 : 0x50));
        if (o)
            add(*o);
    }
};

} // namespace

bool operator==(const Source &a, const Source &b)
{
    return text::equal(a.url, b.url) && equalOpt(a.title, b.title);
}

bool operator==(const Answer &a, const Answer &b)
{
    return a.promptID == b.promptID && text::equal(a.text, b.text) && a.sources == b.sources
        && equalOpt(a.sentiment, b.sentiment) && equalOpt(a.brandsNamed, b.brandsNamed)
        && equalOpt(a.model, b.model);
}

bool operator==(const Run &a, const Run &b)
{
    return a.id == b.id && a.at == b.at && text::equal(a.host, b.host) && text::equal(a.mode, b.mode)
        && equalOpt(a.model, b.model) && a.answers == b.answers;
}

bool operator==(const Prompt &a, const Prompt &b)
{
    return a.id == b.id && text::equal(a.text, b.text) && a.archived == b.archived
        && equalOpt(a.tags, b.tags);
}

bool operator==(const Project &a, const Project &b)
{
    return a.id == b.id && text::equal(a.name, b.name) && text::equal(a.brand, b.brand)
        && text::equal(a.aliases, b.aliases) && text::equal(a.competitors, b.competitors)
        && a.prompts == b.prompts && a.runs == b.runs && a.createdAt == b.createdAt
        && equalOpt(a.website, b.website) && equalOpt(a.country, b.country)
        && equalOpt(a.schedule, b.schedule) && a.samples == b.samples
        && equalOpt(a.models, b.models) && a.editedAt == b.editedAt;
}

// Each qHash below feeds the same fields that the matching operator== compares, in the same order,
// so no compared field is left out of the hash.
size_t qHash(const Source &s, size_t seed)
{
    Hasher h{seed};
    h.add(s.url);
    h.add(s.title);
    return h.h;
}

size_t qHash(const Answer &a, size_t seed)
{
    Hasher h{seed};
    h.add(a.promptID);
    h.add(a.text);
    h.add(a.sources);
    h.add(a.sentiment);
    h.add(a.brandsNamed);
    h.add(a.model);
    return h.h;
}

size_t qHash(const Run &r, size_t seed)
{
    Hasher h{seed};
    h.add(r.id);
    h.add(r.at);
    h.add(r.host);
    h.add(r.mode);
    h.add(r.model);
    h.add(r.answers);
    return h.h;
}

size_t qHash(const Prompt &p, size_t seed)
{
    Hasher h{seed};
    h.add(p.id);
    h.add(p.text);
    h.add(p.archived);
    h.add(p.tags);
    return h.h;
}

size_t qHash(const Project &p, size_t seed)
{
    Hasher h{seed};
    h.add(p.id);
    h.add(p.name);
    h.add(p.brand);
    h.add(p.aliases);
    h.add(p.competitors);
    h.add(p.prompts);
    h.add(p.runs);
    h.add(p.createdAt);
    h.add(p.website);
    h.add(p.country);
    h.add(p.schedule);
    h.add(p.samples);
    h.add(p.models);
    h.add(p.editedAt);
    return h.h;
}

namespace coding {

namespace {

QJsonArray strings(const QStringList &list)
{
    QJsonArray a;
    for (const auto &s : list)
        a.append(s);
    return a;
}

// Uses the toJson overload for T, so a list of prompts becomes a JSON list of prompt objects.
template <typename T> QJsonArray objects(const QList<T> &list)
{
    QJsonArray a;
    for (const auto &x : list)
        a.append(toJson(x));
    return a;
}

using Reader = JsonReader;

// Each reader is given its own path, so errors come out fully placed, for example "The value at
// project.runs[0].host is not a string."
Source readSource(const QJsonValue &v, const QString &path)
{
    const Reader r(v, path);
    Source s;
    s.url = r.string(QStringLiteral("url"));
    s.title = r.optString(QStringLiteral("title"));
    return s;
}

Answer readAnswer(const QJsonValue &v, const QString &path)
{
    const Reader r(v, path);
    Answer a;
    a.promptID = r.uuid(QStringLiteral("promptID"));
    a.text = r.string(QStringLiteral("text"));
    // Absent or null sources leave the field without a value. When the list is present, it and
    // each entry are read strictly, at paths ending in sources[1] and so on.
    if (const auto s = r.optional(QStringLiteral("sources")))
        a.sources = Reader::list<Source>(*s, r.where(QStringLiteral("sources")), readSource);
    a.sentiment = r.optString(QStringLiteral("sentiment"));
    a.brandsNamed = r.optStringList(QStringLiteral("brandsNamed"));
    a.model = r.optString(QStringLiteral("model"));
    return a;
}

Run readRun(const QJsonValue &v, const QString &path)
{
    const Reader r(v, path);
    Run run;
    run.id = r.uuid(QStringLiteral("id"));
    run.at = r.date(QStringLiteral("at"));
    run.host = r.string(QStringLiteral("host"));
    run.mode = r.string(QStringLiteral("mode"));
    run.model = r.optString(QStringLiteral("model"));
    run.answers = r.list<Answer>(QStringLiteral("answers"), readAnswer);
    return run;
}

Prompt readPrompt(const QJsonValue &v, const QString &path)
{
    const Reader r(v, path);
    Prompt p;
    p.id = r.uuid(QStringLiteral("id"));
    p.text = r.string(QStringLiteral("text"));
    // archived is required: a missing member throws instead of defaulting to false.
    p.archived = r.boolean(QStringLiteral("archived"));
    p.tags = r.optStringList(QStringLiteral("tags"));
    return p;
}

Project readProject(const QJsonValue &v, const QString &path)
{
    const Reader r(v, path);
    Project p;
    // Reading stops at the first bad member, so the error names only that one.
    p.id = r.uuid(QStringLiteral("id"));
    p.name = r.string(QStringLiteral("name"));
    p.brand = r.string(QStringLiteral("brand"));
    p.aliases = r.stringList(QStringLiteral("aliases"));
    p.competitors = r.stringList(QStringLiteral("competitors"));
    p.prompts = r.list<Prompt>(QStringLiteral("prompts"), readPrompt);
    p.runs = r.list<Run>(QStringLiteral("runs"), readRun);
    p.createdAt = r.date(QStringLiteral("createdAt"));
    p.website = r.optString(QStringLiteral("website"));
    p.country = r.optString(QStringLiteral("country"));
    p.schedule = r.optString(QStringLiteral("schedule"));
    // samples must be a whole number; a value such as 2.5 throws instead of being rounded.
    p.samples = r.optInteger(QStringLiteral("samples"));
    p.models = r.optStringList(QStringLiteral("models"));
    p.editedAt = r.optDate(QStringLiteral("editedAt"));
    return p;
}

} // namespace

// Absent optionals are left out instead of being written as null; the readers treat both forms as
// absent, so either decodes the same.
QJsonObject toJson(const Source &s)
{
    QJsonObject o;
    o.insert(QStringLiteral("url"), s.url);
    if (s.title)
        o.insert(QStringLiteral("title"), *s.title);
    return o;
}

QJsonObject toJson(const Answer &a)
{
    QJsonObject o;
    // Identifiers and dates go out as text through text::formatUuid and text::formatDate, and the
    // readers' uuid and date checks read them back.
    o.insert(QStringLiteral("promptID"), text::formatUuid(a.promptID));
    o.insert(QStringLiteral("text"), a.text);
    if (a.sources)
        o.insert(QStringLiteral("sources"), objects(*a.sources));
    if (a.sentiment)
        o.insert(QStringLiteral("sentiment"), *a.sentiment);
    if (a.brandsNamed)
        o.insert(QStringLiteral("brandsNamed"), strings(*a.brandsNamed));
    if (a.model)
        o.insert(QStringLiteral("model"), *a.model);
    return o;
}

QJsonObject toJson(const Run &r)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), text::formatUuid(r.id));
    o.insert(QStringLiteral("at"), text::formatDate(r.at));
    o.insert(QStringLiteral("host"), r.host);
    o.insert(QStringLiteral("mode"), r.mode);
    if (r.model)
        o.insert(QStringLiteral("model"), *r.model);
    o.insert(QStringLiteral("answers"), objects(r.answers));
    return o;
}

QJsonObject toJson(const Prompt &p)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), text::formatUuid(p.id));
    o.insert(QStringLiteral("text"), p.text);
    // Always written, since the reader requires it.
    o.insert(QStringLiteral("archived"), p.archived);
    if (p.tags)
        o.insert(QStringLiteral("tags"), strings(*p.tags));
    return o;
}

QJsonObject toJson(const Project &p)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), text::formatUuid(p.id));
    o.insert(QStringLiteral("name"), p.name);
    o.insert(QStringLiteral("brand"), p.brand);
    o.insert(QStringLiteral("aliases"), strings(p.aliases));
    o.insert(QStringLiteral("competitors"), strings(p.competitors));
    o.insert(QStringLiteral("prompts"), objects(p.prompts));
    o.insert(QStringLiteral("runs"), objects(p.runs));
    o.insert(QStringLiteral("createdAt"), text::formatDate(p.createdAt));
    if (p.website)
        o.insert(QStringLiteral("website"), *p.website);
    if (p.country)
        o.insert(QStringLiteral("country"), *p.country);
    if (p.schedule)
        o.insert(QStringLiteral("schedule"), *p.schedule);
    if (p.samples)
        o.insert(QStringLiteral("samples"), *p.samples);
    if (p.models)
        o.insert(QStringLiteral("models"), strings(*p.models));
    if (p.editedAt)
        o.insert(QStringLiteral("editedAt"), text::formatDate(*p.editedAt));
    return o;
}

QByteArray encode(const Project &p, bool pretty)
{
    QByteArray out;
    // RecordWriter appends into `out`; pretty picks the indented layout, and otherwise the layout
    // is compact.
    RecordWriter(out, pretty ? RecordWriter::Layout::Indented : RecordWriter::Layout::Compact).write(p);
    return out;
}

QByteArray encode(const QList<Project> &projects, bool pretty)
{
    QByteArray out;
    RecordWriter(out, pretty ? RecordWriter::Layout::Indented : RecordWriter::Layout::Compact).write(projects);
    return out;
}

Project decodeProject(const QByteArray &json)
{
    // The fast RecordReader result is used when it gives one. Otherwise the document path reads
    // the text again and throws DecodingError naming the first bad value.
    if (auto fast = RecordReader::project(json))
        return std::move(*fast);
    return decodeProjectByDocument(json);
}

QList<Project> decodeProjects(const QByteArray &json)
{
    // A list of projects is decoded in the same order: the fast reader first, then the document
    // path.
    if (auto fast = RecordReader::projects(json))
        return std::move(*fast);
    return decodeProjectsByDocument(json);
}

Project decodeProjectByDocument(const QByteArray &json)
{
    const QJsonDocument doc = Reader::parse(json);
    // A top-level value of another kind throws "The value at the top level is not an object.";
    // members are then named from "project", as in project.name.
    if (!doc.isObject())
        Reader::fail(QStringLiteral("the top level"), QStringLiteral("is not an object"));
    return readProject(doc.object(), QStringLiteral("project"));
}

QList<Project> decodeProjectsByDocument(const QByteArray &json)
{
    const QJsonDocument doc = Reader::parse(json);
    if (!doc.isArray())
        Reader::fail(QStringLiteral("the top level"), QStringLiteral("is not a list"));
    // Each entry is read at projects[i], so a bad name in the second project is reported at
    // projects[1].name.
    return Reader::list<Project>(doc.array(), QStringLiteral("projects"), readProject);
}

} // namespace coding

} // namespace corvane
