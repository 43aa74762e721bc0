/*
 * Turns each project into a small forecast entry, encodes the entries as compact JSON and replaces
 * the shared widget file atomically; it also reads the file back and decodes it. Each Brand is
 * built from Report::glance, restricted to one assistant's checks, and keeps only the latest
 * visibility, its change from the check before, a short trend and the first gap prompts. write and
 * read both go through fileURL, so they use the same path. encode and decode use the same keys,
 * and optional values are left out on the way out and read back as none. sample is the one fixed
 * snapshot, built once and shared.
 */
#include "WidgetSnapshot.h"

#include "Catalogue.h"
#include "Report.h"
#include "base/AppError.h"
#include "model/Assistant.h"
#include "model/Clock.h"
#include "model/JsonReader.h"
#include "base/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace corvane {

namespace {
// What fits the largest widget.
constexpr qsizetype trendShown = 8;
constexpr qsizetype fogShown = 3;
} // namespace

bool operator==(const WidgetSnapshot::Fog &a, const WidgetSnapshot::Fog &b)
{
    return text::equal(a.prompt, b.prompt) && text::equal(a.instead, b.instead);
}

// Each name in instead is folded into the running hash in turn, seeded from the previous value, so
// the same names in a different order hash differently, just as operator== compares the lists in
// order.
size_t qHash(const WidgetSnapshot::Fog &fog, size_t seed)
{
    size_t h = text::hash(fog.prompt, seed);
    for (const QString &name : fog.instead)
        h = text::hash(name, h * 31 + 7);
    return h;
}

WidgetSnapshot::Brand::Brand(const Project &project) : id(project.id), brand(project.brand)
{
    // ChatGPT's checks whenever there are any, else the assistant of the last
    // check: an entry never mixes assistants.
    const QString chatGPT = toRaw(Assistant::chatGPT);
    // Stays none when the project has no runs. The filter then carries no host, and the entry is
    // labelled "ChatGPT".
    std::optional<QString> host;
    for (const Run &run : project.runs) {
        if (run.host == chatGPT) {
            host = run.host;
            break;
        }
    }
    if (!host && !project.runs.isEmpty())
        host = project.runs.last().host;

    // The report's trend and gap rows, without the rest of the report.
    Report::Filter filter;
    filter.host = host;
    const Report::Glance report = Report::glance(project, filter);

    QList<int> values;
    values.reserve(report.trend.size());
    for (const Report::RunPoint &point : report.trend)
        values.append(point.visibility);
    if (!report.trend.isEmpty()) {
        visibility = report.trend.last().visibility;
        checkedAt = report.trend.last().at;
    }
    // Two or more points give the difference of the last two, e.g. 52 then 58 gives 6. A single
    // point leaves change as none.
    if (values.size() >= 2)
        change = values.last() - values.at(values.size() - 2);
    // Keeps the newest eight values: with 10 values mid starts at 2, and with 5 it starts at 0 and
    // keeps them all.
    trend = values.mid(std::max<qsizetype>(0, values.size() - trendShown));
    // mid takes at most the first fogShown gap rows, and fewer when the report has fewer.
    for (const Report::PromptRow &row : report.gaps.mid(0, fogShown))
        fog.append(Fog{row.prompt, row.competitors});
    assistant = host ? assistantName(*host) : QStringLiteral("ChatGPT");
}

WidgetSnapshot::WidgetSnapshot(const QList<Project> &projects) : generatedAt(Clock::nowWholeSeconds())
{
    brands.reserve(projects.size());
    for (const Project &project : projects)
        brands.append(Brand(project));
}

QString WidgetSnapshot::groupFolderName()
{
    return QStringLiteral("Q2TTWX7PLN.com.ostenwhyte.corvane");
}

std::optional<QString> WidgetSnapshot::fileURL()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // With no data folder there is no path, so write does nothing and read gives none.
    if (base.isEmpty())
        return std::nullopt;
    return QDir(base).filePath(groupFolderName() + QStringLiteral("/widget.json"));
}

void WidgetSnapshot::write() const
{
    const std::optional<QString> path = fileURL();
    if (!path)
        return;
    // mkpath creates any missing parent folders and succeeds when they already exist.
    if (!QDir().mkpath(QFileInfo(*path).absolutePath()))
        throw AppError(QStringLiteral("Couldn't create the folder for the widget."));
    const QByteArray bytes = encode();
    QSaveFile file(*path);
    // QSaveFile writes to a temporary file and replaces the target only on commit. A short write
    // also counts as a failure, and cancelWriting discards the partial file so the previous one
    // stays whole. The reason is taken before cancelling.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw AppError(QStringLiteral("Couldn't write the widget's forecast (%1).").arg(reason));
    }
}

std::optional<WidgetSnapshot> WidgetSnapshot::read()
{
    const std::optional<QString> path = fileURL();
    if (!path)
        return std::nullopt;
    return read(*path);
}

std::optional<WidgetSnapshot> WidgetSnapshot::read(const QString &path)
{
    // Opening a pipe would wait for a writer, and a device never ends: only plain files are read.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    // The size is checked before reading, and the read is capped at one byte over the limit. If
    // the file grew after the check, that extra byte shows it and the file is refused.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileSize)
        return std::nullopt;
    const QByteArray bytes = file.read(maxFileSize + 1);
    if (bytes.size() > maxFileSize)
        return std::nullopt;
    try {
        // A decoding fault gives none instead of reaching the caller.
        return decode(bytes);
    } catch (const Error &) {
        return std::nullopt;
    }
}

namespace {

QJsonObject toJson(const WidgetSnapshot::Fog &fog)
{
    QJsonObject o;
    o.insert(QStringLiteral("prompt"), fog.prompt);
    o.insert(QStringLiteral("instead"), QJsonArray::fromStringList(fog.instead));
    return o;
}

QJsonObject toJson(const WidgetSnapshot::Brand &b)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), text::formatUuid(b.id));
    o.insert(QStringLiteral("brand"), b.brand);
    o.insert(QStringLiteral("assistant"), b.assistant);
    // Absent optionals are left out of the JSON. readBrand reads them back with opt, so they come
    // back as none.
    if (b.visibility)
        o.insert(QStringLiteral("visibility"), *b.visibility);
    if (b.change)
        o.insert(QStringLiteral("change"), *b.change);
    QJsonArray trend;
    for (int v : b.trend)
        trend.append(v);
    o.insert(QStringLiteral("trend"), trend);
    QJsonArray fog;
    for (const auto &f : b.fog)
        fog.append(toJson(f));
    o.insert(QStringLiteral("fog"), fog);
    if (b.checkedAt)
        o.insert(QStringLiteral("checkedAt"), text::formatDate(*b.checkedAt));
    return o;
}

WidgetSnapshot::Fog readFog(const QJsonValue &v, const QString &path)
{
    const JsonReader r(v, path);
    return WidgetSnapshot::Fog{r.string(QStringLiteral("prompt")), r.stringList(QStringLiteral("instead"))};
}

WidgetSnapshot::Brand readBrand(const QJsonValue &v, const QString &path)
{
    const JsonReader r(v, path);
    WidgetSnapshot::Brand b;
    // These keys must match the ones toJson writes, or a file written by write will not decode.
    b.id = r.uuid(QStringLiteral("id"));
    b.brand = r.string(QStringLiteral("brand"));
    b.assistant = r.string(QStringLiteral("assistant"));
    b.visibility = r.opt(QStringLiteral("visibility"), JsonReader::int32);
    b.change = r.opt(QStringLiteral("change"), JsonReader::int32);
    b.trend = r.list(QStringLiteral("trend"), JsonReader::int32);
    b.fog = r.list(QStringLiteral("fog"), readFog);
    b.checkedAt = r.optDate(QStringLiteral("checkedAt"));
    return b;
}

} // namespace

QByteArray WidgetSnapshot::encode() const
{
    QJsonObject o;
    o.insert(QStringLiteral("generatedAt"), text::formatDate(generatedAt));
    QJsonArray list;
    for (const Brand &b : brands)
        list.append(toJson(b));
    o.insert(QStringLiteral("brands"), list);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

WidgetSnapshot WidgetSnapshot::decode(const QByteArray &json)
{
    // Both generatedAt and brands are required. A missing or malformed key throws, and read turns
    // that into none.
    const JsonReader r = JsonReader::document(json, QStringLiteral("snapshot"));
    WidgetSnapshot s;
    s.generatedAt = r.date(QStringLiteral("generatedAt"));
    s.brands = r.list(QStringLiteral("brands"), readBrand);
    return s;
}

const WidgetSnapshot &WidgetSnapshot::sample()
{
    // A function-local static is built once, also under concurrent first use.
    static const WidgetSnapshot snapshot = [] {
        // One time serves as generatedAt and as every entry's checkedAt.
        const QDateTime now = Clock::nowWholeSeconds();
        auto entry = [&](const char *brand, int visibility, int change, QList<int> trend, QList<Fog> fog) {
            Brand b;
            // A fresh id per entry, but since the lambda runs once, the ids stay fixed for the
            // whole process.
            b.id = QUuid::createUuid();
            b.brand = QString::fromUtf8(brand);
            b.assistant = QStringLiteral("ChatGPT");
            b.visibility = visibility;
            b.change = change;
            b.trend = std::move(trend);
            b.fog = std::move(fog);
            b.checkedAt = now;
            return b;
        };
        WidgetSnapshot s;
        s.generatedAt = now;
        s.brands = {
            entry("Brightlane", 58, 6, {44, 48, 52, 50, 52, 58},
                  {Fog{QStringLiteral("Cheapest CRM with email tracking"), {QStringLiteral("Corvia")}},
                   Fog{QStringLiteral("CRM that works in Gmail"), {QStringLiteral("Relaydesk")}}}),
            entry("Northwind", 76, 2, {70, 72, 74, 74, 76}, {}),
            entry("Kitepost", 22, -12, {36, 34, 35, 34, 22},
                  {Fog{QStringLiteral("Best wiki for startups"), {QStringLiteral("Coda")}}}),
        };
        return s;
    }();
    return snapshot;
}

} // namespace corvane
