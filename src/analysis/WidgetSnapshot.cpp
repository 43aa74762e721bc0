#include "WidgetSnapshot.h"

#include "Catalogue.h"
#include "Report.h"
#include "model/AppError.h"
#include "model/Clock.h"
#include "model/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <cmath>
#include <limits>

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
    std::optional<QString> host;
    for (const Run &run : project.runs) {
        if (run.host == QLatin1String("chatgpt")) {
            host = run.host;
            break;
        }
    }
    if (!host && !project.runs.isEmpty())
        host = project.runs.last().host;

    Report::Filter filter;
    filter.host = host;
    const Report report(project, filter);

    QList<int> values;
    values.reserve(report.trend.size());
    for (const Report::RunPoint &point : report.trend)
        values.append(point.visibility);
    if (!report.trend.isEmpty()) {
        visibility = report.trend.last().visibility;
        checkedAt = report.trend.last().at;
    }
    change = report.visibilityChange();
    trend = values.mid(std::max<qsizetype>(0, values.size() - trendShown));
    for (const Report::PromptRow &row : report.prompts) {
        if (fog.size() == fogShown)
            break;
        if (row.gap)
            fog.append(Fog{row.prompt, row.competitors});
    }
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
    if (base.isEmpty())
        return std::nullopt;
    return QDir(base).filePath(groupFolderName() + QStringLiteral("/widget.json"));
}

void WidgetSnapshot::write() const
{
    const std::optional<QString> path = fileURL();
    if (!path)
        return;
    if (!QDir().mkpath(QFileInfo(*path).absolutePath()))
        throw AppError(QStringLiteral("Couldn't create the folder for the widget."));
    const QByteArray bytes = encode();
    QSaveFile file(*path);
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
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        return decode(file.readAll());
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

[[noreturn]] void fail(const QString &path, const QString &what)
{
    throw DecodingError(QStringLiteral("The widget file's value at %1 %2.").arg(path, what));
}

QJsonObject object(const QJsonValue &v, const QString &path)
{
    if (!v.isObject())
        fail(path, QStringLiteral("is not an object"));
    return v.toObject();
}

// Missing and null both read as absent for the optional keys.
std::optional<QJsonValue> member(const QJsonObject &o, const QString &key, const QString &path, bool required)
{
    const auto it = o.constFind(key);
    if (it == o.constEnd() || it->isNull()) {
        if (required)
            fail(path + u'.' + key, QStringLiteral("is missing"));
        return std::nullopt;
    }
    return *it;
}

QString string(const QJsonValue &v, const QString &path)
{
    if (!v.isString())
        fail(path, QStringLiteral("is not a string"));
    return v.toString();
}

int integer(const QJsonValue &v, const QString &path)
{
    const double d = v.toDouble();
    if (!v.isDouble() || std::trunc(d) != d || d < std::numeric_limits<int>::min()
        || d > std::numeric_limits<int>::max())
        fail(path, QStringLiteral("is not a whole number"));
    return int(d);
}

QDateTime date(const QJsonValue &v, const QString &path)
{
    const auto d = text::parseDate(string(v, path));
    if (!d)
        fail(path, QStringLiteral("is not a date"));
    return *d;
}

QJsonArray array(const QJsonValue &v, const QString &path)
{
    if (!v.isArray())
        fail(path, QStringLiteral("is not a list"));
    return v.toArray();
}

QString at(const QString &path, qsizetype i)
{
    return QStringLiteral("%1[%2]").arg(path).arg(i);
}

WidgetSnapshot::Fog readFog(const QJsonValue &v, const QString &path)
{
    const QJsonObject o = object(v, path);
    WidgetSnapshot::Fog fog;
    fog.prompt = string(*member(o, QStringLiteral("prompt"), path, true), path + QStringLiteral(".prompt"));
    const QString insteadPath = path + QStringLiteral(".instead");
    const QJsonArray instead = array(*member(o, QStringLiteral("instead"), path, true), insteadPath);
    for (qsizetype i = 0; i < instead.size(); ++i)
        fog.instead.append(string(instead.at(i), at(insteadPath, i)));
    return fog;
}

WidgetSnapshot::Brand readBrand(const QJsonValue &v, const QString &path)
{
    const QJsonObject o = object(v, path);
    auto where = [&](const char *key) { return path + u'.' + QLatin1String(key); };
    WidgetSnapshot::Brand b;
    const auto id = text::parseUuid(string(*member(o, QStringLiteral("id"), path, true), where("id")));
    if (!id)
        fail(where("id"), QStringLiteral("is not an identifier"));
    b.id = *id;
    b.brand = string(*member(o, QStringLiteral("brand"), path, true), where("brand"));
    b.assistant = string(*member(o, QStringLiteral("assistant"), path, true), where("assistant"));
    if (const auto v = member(o, QStringLiteral("visibility"), path, false))
        b.visibility = integer(*v, where("visibility"));
    if (const auto v = member(o, QStringLiteral("change"), path, false))
        b.change = integer(*v, where("change"));
    const QJsonArray trend = array(*member(o, QStringLiteral("trend"), path, true), where("trend"));
    for (qsizetype i = 0; i < trend.size(); ++i)
        b.trend.append(integer(trend.at(i), at(where("trend"), i)));
    const QJsonArray fog = array(*member(o, QStringLiteral("fog"), path, true), where("fog"));
    for (qsizetype i = 0; i < fog.size(); ++i)
        b.fog.append(readFog(fog.at(i), at(where("fog"), i)));
    if (const auto v = member(o, QStringLiteral("checkedAt"), path, false))
        b.checkedAt = date(*v, where("checkedAt"));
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
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(QStringLiteral("The widget file is not valid JSON (%1 at byte %2).")
                                .arg(error.errorString())
                                .arg(error.offset));
    const QString root = QStringLiteral("snapshot");
    const QJsonObject o = object(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(), root);
    WidgetSnapshot s;
    s.generatedAt = date(*member(o, QStringLiteral("generatedAt"), root, true), root + QStringLiteral(".generatedAt"));
    const QString brandsPath = root + QStringLiteral(".brands");
    const QJsonArray list = array(*member(o, QStringLiteral("brands"), root, true), brandsPath);
    for (qsizetype i = 0; i < list.size(); ++i)
        s.brands.append(readBrand(list.at(i), at(brandsPath, i)));
    return s;
}

const WidgetSnapshot &WidgetSnapshot::sample()
{
    // A function-local static is built once, also under concurrent first use.
    static const WidgetSnapshot snapshot = [] {
        const QDateTime now = Clock::nowWholeSeconds();
        auto entry = [&](const char *brand, int visibility, int change, QList<int> trend, QList<Fog> fog) {
            Brand b;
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
