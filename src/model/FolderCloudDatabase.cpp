#include "FolderCloudDatabase.h"

#include "Defaults.h"
#include "Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QUuid>

#include <sys/stat.h>

namespace corvane {

namespace {
const QString recordsName = QStringLiteral("records");
const QString deletedName = QStringLiteral("deleted");
const QString zoneFileName = QStringLiteral("zone.json");
const QString suffix = QStringLiteral(".json");

CloudError writeFailure() { return CloudError(CloudError::Code::Other, QStringLiteral("Couldn't write to the cloud folder.")); }
CloudError unreadable() { return CloudError(CloudError::Code::Other, QStringLiteral("A record in the cloud folder couldn't be read.")); }

// Record names become file names, so only the one strict UUID form is allowed.
bool validName(const QString &name)
{
    const auto id = text::parseUuid(name);
    return id && text::formatUuid(*id) == name;
}

// Zone names become folder names: short, plain letters and digits.
constexpr qsizetype longestZoneName = 64;

bool validZone(const QString &zone)
{
    if (zone.isEmpty() || zone.size() > longestZoneName)
        return false;
    for (const QChar c : zone)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    return true;
}

QByteArray compact(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

std::optional<QJsonObject> readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

bool writeShared(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// The names of the well-formed files of a folder ("<NAME>.json"), sorted.
QStringList namesIn(const QString &folder)
{
    QStringList names;
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QString name = file.chopped(suffix.size());
        if (validName(name))
            names.append(name);
    }
    return names;
}

std::optional<QString> zoneId(const QString &zoneDir)
{
    const auto o = readObject(QDir(zoneDir).filePath(zoneFileName));
    if (!o || !o->value(QStringLiteral("zone")).isString() || o->value(QStringLiteral("zone")).toString().isEmpty())
        return std::nullopt;
    return o->value(QStringLiteral("zone")).toString();
}

struct Token {
    QString zone;
    QHash<QString, QString> records;   // name -> tag last seen alive
    QSet<QString> gone;                // names whose deletion marker was seen

    static std::optional<Token> read(const QByteArray &bytes)
    {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        const QJsonObject o = doc.object();
        if (!doc.isObject() || !o.value(QStringLiteral("zone")).isString() || !o.value(QStringLiteral("records")).isObject()
            || !o.value(QStringLiteral("gone")).isArray())
            return std::nullopt;
        Token t;
        t.zone = o.value(QStringLiteral("zone")).toString();
        const QJsonObject records = o.value(QStringLiteral("records")).toObject();
        for (auto it = records.begin(); it != records.end(); ++it)
            t.records.insert(it.key(), it->toString());
        for (const auto &g : o.value(QStringLiteral("gone")).toArray())
            t.gone.insert(g.toString());
        return t;
    }

    QByteArray write() const
    {
        QJsonObject recordTags;
        for (auto it = records.cbegin(); it != records.cend(); ++it)
            recordTags.insert(it.key(), *it);
        QStringList g(gone.cbegin(), gone.cend());
        g.sort();
        return compact({{QStringLiteral("zone"), zone}, {QStringLiteral("records"), recordTags},
                        {QStringLiteral("gone"), QJsonArray::fromStringList(g)}});
    }
};

// Where a fetch starts: nothing seen without a token. A token of another
// folder, or of this folder before it was made anew, names nothing here.
Token startingToken(const QString &zoneId, const std::optional<QByteArray> &bytes)
{
    if (!bytes)
        return {};
    const auto read = Token::read(*bytes);
    if (!read || read->zone != zoneId)
        throw CloudError(CloudError::Code::ChangeTokenExpired);
    return *read;
}

// The tag each deletion marker of the folder names, by record name.
QHash<QString, QString> deletionMarkers(const QString &folder)
{
    QHash<QString, QString> markers;
    for (const QString &name : namesIn(folder)) {
        const auto o = readObject(QDir(folder).filePath(name + suffix));
        if (o && o->value(QStringLiteral("recordName")).toString() == name && o->value(QStringLiteral("tag")).isString())
            markers.insert(name, o->value(QStringLiteral("tag")).toString());
    }
    return markers;
}

// A file's modification time in nanoseconds, which tells two versions of a
// file apart more finely than its time in seconds.
qint64 modifiedNanoseconds(const struct stat &st)
{
    constexpr qint64 nanosecondsPerSecond = 1'000'000'000;
    return qint64(st.st_mtim.tv_sec) * nanosecondsPerSecond + st.st_mtim.tv_nsec;
}
} // namespace

struct FolderCloudDatabase::Stored {
    QString tag;
    CloudRecord record;                // assets are left out here
    QMap<QString, QByteArray> assets;
};

FolderCloudDatabase::FolderCloudDatabase(Defaults &defaults, QString workFolder)
    : m_defaults(defaults), m_workFolder(std::move(workFolder))
{
}

FolderCloudDatabase::~FolderCloudDatabase()
{
    for (const QString &path : std::as_const(m_downloads))
        QFile::remove(path);
}

void FolderCloudDatabase::setWriteObserver(std::function<void(const QString &)> observer)
{
    m_observer = std::move(observer);
}

void FolderCloudDatabase::wrote(const QString &path) const
{
    if (m_observer)
        m_observer(path);
}

QCoro::Task<CloudAccountStatus> FolderCloudDatabase::accountStatus()
{
    const QString folder = m_defaults.string(folderKey).value_or(QString());
    if (folder.isEmpty())
        co_return CloudAccountStatus::NoAccount;
    const QFileInfo info(folder);
    // A folder that is not there may be a sync service's mount that is not up yet.
    if (!info.exists())
        co_return CloudAccountStatus::TemporarilyUnavailable;
    if (!info.isDir() || !info.isReadable() || !info.isWritable())
        co_return CloudAccountStatus::Restricted;
    co_return CloudAccountStatus::Available;
}

QString FolderCloudDatabase::zoneFolder(const QString &zone) const
{
    const QString folder = m_defaults.string(folderKey).value_or(QString());
    if (folder.isEmpty())
        throw CloudError(CloudError::Code::Other, QStringLiteral("No cloud folder is set."));
    if (!QFileInfo(folder).isDir())
        throw CloudError(CloudError::Code::Other, QStringLiteral("The cloud folder can't be found."));
    if (!validZone(zone))
        throw CloudError(CloudError::Code::ZoneNotFound);
    return QDir(folder).filePath(zone);
}

QCoro::Task<void> FolderCloudDatabase::saveZone(QString zone)
{
    const QString dir = zoneFolder(zone);
    const QDir d(dir);
    if (!d.mkpath(recordsName) || !d.mkpath(deletedName))
        throw writeFailure();
    if (!zoneId(dir)) {
        const QString path = d.filePath(zoneFileName);
        const QJsonObject o{{QStringLiteral("zone"), text::formatUuid(QUuid::createUuid())}};
        if (!writeShared(path, compact(o)))
            throw writeFailure();
        wrote(path);
    }
    co_return;
}

std::optional<FolderCloudDatabase::Stored> FolderCloudDatabase::readRecord(const QString &path)
{
    const auto o = readObject(path);
    const QString name = QFileInfo(path).fileName().chopped(suffix.size());
    if (!o || o->value(QStringLiteral("format")).toInt() != 1 || o->value(QStringLiteral("recordName")).toString() != name
        || o->value(QStringLiteral("tag")).toString().isEmpty() || !o->value(QStringLiteral("fields")).isObject())
        return std::nullopt;
    Stored s;
    s.tag = o->value(QStringLiteral("tag")).toString();
    s.record.recordType = o->value(QStringLiteral("recordType")).toString();
    s.record.recordName = name;
    const QJsonObject fields = o->value(QStringLiteral("fields")).toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const QJsonObject v = it->toObject();
        if (v.size() != 1)
            return std::nullopt;
        if (v.value(QStringLiteral("text")).isString()) {
            s.record.fields.insert(it.key(), v.value(QStringLiteral("text")).toString());
        } else if (const auto date = text::parseDate(v.value(QStringLiteral("date")).toString())) {
            s.record.fields.insert(it.key(), *date);
        } else if (v.value(QStringLiteral("asset")).isString()) {
            const auto bytes = QByteArray::fromBase64Encoding(v.value(QStringLiteral("asset")).toString().toLatin1(),
                                                              QByteArray::AbortOnBase64DecodingErrors);
            if (!bytes)
                return std::nullopt;
            s.assets.insert(it.key(), *bytes);
        } else {
            return std::nullopt;
        }
    }
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        m_seen.insert(path, {quint64(st.st_ino), modifiedNanoseconds(st), qint64(st.st_size), s.tag});
    return s;
}

std::optional<QString> FolderCloudDatabase::knownTag(const QString &path) const
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    const auto it = m_seen.constFind(path);
    if (it == m_seen.cend() || it->inode != quint64(st.st_ino)
        || it->modified != modifiedNanoseconds(st) || it->size != qint64(st.st_size))
        return std::nullopt;
    return it->tag;
}

// The change feed as one fetch builds it.
struct FolderCloudDatabase::Feed {
    Token seen;                       // what the device had seen before this fetch
    Token next;                       // what it has seen after it
    QHash<QString, QString> markers;  // the zone's deletion markers: name -> tag deleted
    QString downloads;                // where fetched assets are written
    CloudChanges changes;
    QSet<QString> failed;

    void fail(const QString &name, const CloudError &error)
    {
        changes.modified.append({name, std::nullopt, error});
        failed.insert(name);
        // Not seen yet: the next fetch tries it again.
        if (seen.records.contains(name))
            next.records.insert(name, seen.records.value(name));
    }

    // The records seen before that are gone now, and the deletions marked
    // that the device has not seen; the marked ones are noted in `next`.
    QStringList deletions()
    {
        QStringList gone;
        for (auto it = seen.records.cbegin(); it != seen.records.cend(); ++it)
            if (!next.records.contains(it.key()) && !failed.contains(it.key()))
                gone.append(it.key());
        for (auto it = markers.cbegin(); it != markers.cend(); ++it) {
            if (next.records.contains(it.key()) || failed.contains(it.key()))
                continue;
            next.gone.insert(it.key());
            if (!seen.records.contains(it.key()) && !seen.gone.contains(it.key()))
                gone.append(it.key());
        }
        gone.sort();
        return gone;
    }
};

QCoro::Task<CloudChanges> FolderCloudDatabase::recordZoneChanges(QString zone, std::optional<QByteArray> tokenBytes)
{
    const QString dir = zoneFolder(zone);
    const auto id = zoneId(dir);
    if (!id)
        throw CloudError(CloudError::Code::ZoneNotFound);
    Feed feed;
    feed.seen = startingToken(*id, tokenBytes);
    feed.next.zone = *id;
    feed.markers = deletionMarkers(QDir(dir).filePath(deletedName));
    feed.downloads = privateFolder(QDir(m_workFolder).filePath(QStringLiteral("download")));

    const QDir records(QDir(dir).filePath(recordsName));
    for (const QString &name : namesIn(records.path()))
        fetchRecord(feed, records.filePath(name + suffix), name);

    feed.changes.deleted = feed.deletions();
    feed.changes.changeToken = feed.next.write();
    co_return feed.changes;
}

// One record file into the feed: unchanged since the token (kept as seen), a
// leftover of its own deletion (left out), unreadable (given as a failure),
// or changed (given with its assets as local files).
void FolderCloudDatabase::fetchRecord(Feed &feed, const QString &path, const QString &name)
{
    std::optional<Stored> stored;
    std::optional<QString> tag = knownTag(path);
    if (!tag) {
        stored = readRecord(path);
        if (!stored) {
            feed.fail(name, unreadable());
            return;
        }
        tag = stored->tag;
    }
    // A marker naming this very version: the deletion won, the file is a leftover.
    if (feed.markers.contains(name) && feed.markers.value(name) == *tag)
        return;
    if (feed.seen.records.value(name) == *tag) {
        feed.next.records.insert(name, *tag);
        return;
    }
    if (!stored)
        stored = readRecord(path);
    if (!stored || stored->tag != *tag) {
        feed.fail(name, unreadable());
        return;
    }
    CloudRecord record;
    try {
        record = downloaded(*stored, feed.downloads);
    } catch (const AppError &e) {
        feed.fail(name, CloudError(CloudError::Code::Other, e.description()));
        return;
    }
    feed.next.records.insert(name, *tag);
    feed.changes.modified.append({name, record, std::nullopt});
}

CloudRecord FolderCloudDatabase::downloaded(const Stored &stored, const QString &folder)
{
    CloudRecord record = stored.record;
    int n = 0;
    for (auto it = stored.assets.cbegin(); it != stored.assets.cend(); ++it) {
        const QString file = QDir(folder).filePath(record.recordName + QStringLiteral(".%1").arg(++n));
        writePrivateFile(file, *it);
        if (!m_downloads.contains(file))
            m_downloads.append(file);
        record.fields.insert(it.key(), CloudAsset{file});
    }
    return record;
}

QCoro::Task<CloudModifyResults> FolderCloudDatabase::modifyRecords(QString zone, QList<CloudRecord> saving,
                                                                   QStringList deleting)
{
    const QString dir = zoneFolder(zone);
    if (!zoneId(dir))
        throw CloudError(CloudError::Code::ZoneNotFound);
    CloudModifyResults out;
    for (const CloudRecord &r : saving)
        out.saved.append({r.recordName, save(dir, r)});
    for (const QString &name : deleting)
        out.deleted.append({name, remove(dir, name)});
    co_return out;
}

std::optional<CloudError> FolderCloudDatabase::save(const QString &zoneDir, const CloudRecord &r)
{
    if (!validName(r.recordName))
        return CloudError(CloudError::Code::Other, QStringLiteral("That record's name can't be used in the cloud folder."));
    QJsonObject fields;
    for (auto it = r.fields.cbegin(); it != r.fields.cend(); ++it) {
        if (const auto *s = std::get_if<QString>(&*it)) {
            fields.insert(it.key(), QJsonObject{{QStringLiteral("text"), *s}});
        } else if (const auto *date = std::get_if<QDateTime>(&*it)) {
            fields.insert(it.key(), QJsonObject{{QStringLiteral("date"), text::formatDate(*date)}});
        } else {
            QFile file(std::get<CloudAsset>(*it).fileURL);
            if (!file.open(QIODevice::ReadOnly))
                return CloudError(CloudError::Code::Other, QStringLiteral("A file to upload couldn't be read."));
            fields.insert(it.key(), QJsonObject{{QStringLiteral("asset"), QString::fromLatin1(file.readAll().toBase64())}});
        }
    }
    const QJsonObject o{{QStringLiteral("format"), 1},
                        {QStringLiteral("recordType"), r.recordType},
                        {QStringLiteral("recordName"), r.recordName},
                        {QStringLiteral("tag"), text::formatUuid(QUuid::createUuid())},
                        {QStringLiteral("fields"), fields}};
    const QString path = QDir(zoneDir).filePath(recordsName + u'/' + r.recordName + suffix);
    if (!writeShared(path, compact(o)))
        return writeFailure();
    wrote(path);
    // The new tag already outlives an older marker; removing it only tidies.
    const QString marker = QDir(zoneDir).filePath(deletedName + u'/' + r.recordName + suffix);
    if (QFile::exists(marker) && QFile::remove(marker))
        wrote(marker);
    return std::nullopt;
}

std::optional<CloudError> FolderCloudDatabase::remove(const QString &zoneDir, const QString &name)
{
    if (!validName(name))
        return CloudError(CloudError::Code::UnknownItem);
    const QString path = QDir(zoneDir).filePath(recordsName + u'/' + name + suffix);
    const QString marker = QDir(zoneDir).filePath(deletedName + u'/' + name + suffix);
    if (!QFile::exists(path))
        return CloudError(CloudError::Code::UnknownItem);
    const auto stored = readRecord(path);
    const QString tag = stored ? stored->tag : QString();
    const auto old = readObject(marker);
    if (stored && old && old->value(QStringLiteral("tag")).toString() == tag) {
        if (QFile::remove(path))
            wrote(path);
        return CloudError(CloudError::Code::UnknownItem);
    }
    // The marker goes first: a pass stopped between the two steps leaves a
    // record that its marker already declares deleted.
    const QJsonObject o{{QStringLiteral("format"), 1}, {QStringLiteral("recordName"), name}, {QStringLiteral("tag"), tag}};
    if (!writeShared(marker, compact(o)))
        return writeFailure();
    wrote(marker);
    if (QFile::remove(path))
        wrote(path);
    return std::nullopt;
}

} // namespace corvane
