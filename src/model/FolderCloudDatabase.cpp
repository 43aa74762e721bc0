#include "FolderCloudDatabase.h"

#include "Coroutines.h"
#include "Defaults.h"
#include "base/Text.h"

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

std::optional<QJsonObject> parseObject(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

std::optional<QJsonObject> readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseObject(file.readAll());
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

using Seen = FolderCloudDatabase::Seen;
using SeenFiles = FolderCloudDatabase::SeenFiles;
using Observer = std::shared_ptr<std::function<void(const QString &)>>;

const QString seenFileName = QStringLiteral("seen-records.json");

// Which file stands at `path` now: its identity, size and time; none when there is none.
std::optional<Seen> identity(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return Seen{quint64(st.st_dev), quint64(st.st_ino), modifiedNanoseconds(st), qint64(st.st_size), {}};
}

// The tag of the file at `path` when it is the very file read before.
std::optional<QString> knownTag(const SeenFiles &seen, const QString &path)
{
    const auto it = seen.constFind(path);
    if (it == seen.cend())
        return std::nullopt;
    auto now = identity(path);
    if (!now)
        return std::nullopt;
    now->tag = it->tag;
    return *now == *it ? std::optional(it->tag) : std::nullopt;
}

using Stored = FolderCloudDatabase::RecordFile;

// A record file read and decoded; `seen` learns its tag when the file stood
// still while it was read.
std::optional<Stored> readRecord(const QString &path, SeenFiles &seen)
{
    const auto before = identity(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto s = FolderCloudDatabase::decodeRecord(file.readAll(), QFileInfo(path).fileName().chopped(suffix.size()));
    if (!s)
        return std::nullopt;
    auto after = identity(path);
    if (before && after && *before == *after) {
        after->tag = s->tag;
        seen.insert(path, *after);
    }
    return s;
}

// The tags kept from earlier runs; an unreadable file keeps none.
SeenFiles loadSeen(const QString &file)
{
    SeenFiles seen;
    const auto o = readObject(file);
    if (!o || o->value(QStringLiteral("format")).toInt() != 1)
        return seen;
    const QJsonObject files = o->value(QStringLiteral("files")).toObject();
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QJsonArray a = it->toArray();
        // Device, inode, time and size as decimal text: JSON numbers would round them.
        if (a.size() != 5 || !a.at(4).isString())
            continue;
        bool ok[4] = {};
        const Seen s{a.at(0).toString().toULongLong(&ok[0]), a.at(1).toString().toULongLong(&ok[1]),
                     a.at(2).toString().toLongLong(&ok[2]), a.at(3).toString().toLongLong(&ok[3]), a.at(4).toString()};
        if (ok[0] && ok[1] && ok[2] && ok[3] && !s.tag.isEmpty())
            seen.insert(it.key(), s);
    }
    return seen;
}

void saveSeen(const QString &workFolder, const SeenFiles &seen)
{
    QJsonObject files;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        files.insert(it.key(), QJsonArray{QString::number(it->device), QString::number(it->inode),
                                          QString::number(it->modified), QString::number(it->size), it->tag});
    }
    writePrivateFile(QDir(privateFolder(workFolder)).filePath(seenFileName),
                     compact({{QStringLiteral("format"), 1}, {QStringLiteral("files"), files}}));
}

// The change feed as one fetch builds it.
struct Feed {
    Token seen;                       // what the device had seen before this fetch
    Token next;                       // what it has seen after it
    QHash<QString, QString> markers;  // the zone's deletion markers: name -> tag deleted
    QString downloads;                // where fetched assets are written
    CloudChanges changes;
    QSet<QString> failed;
    SeenFiles files;                  // the tags of record files known
    QStringList written;              // the assets written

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

    // The record with each asset written to a private local file; throws AppError.
    CloudRecord downloaded(const Stored &stored)
    {
        CloudRecord record = stored.record;
        int n = 0;
        for (auto it = stored.assets.cbegin(); it != stored.assets.cend(); ++it) {
            const QString file = QDir(downloads).filePath(record.recordName + QStringLiteral(".%1").arg(++n));
            writePrivateFile(file, *it);
            written.append(file);
            record.fields.insert(it.key(), CloudAsset{file});
        }
        return record;
    }

    // One record file into the feed: unchanged since the token (kept as seen), a
    // leftover of its own deletion (left out), unreadable (given as a failure),
    // or changed (given with its assets as local files).
    void fetchRecord(const QString &path, const QString &name)
    {
        std::optional<Stored> stored;
        std::optional<QString> tag = knownTag(files, path);
        if (!tag) {
            stored = readRecord(path, files);
            if (!stored) {
                fail(name, unreadable());
                return;
            }
            tag = stored->tag;
        }
        // A marker naming this very version: the deletion won, the file is a leftover.
        if (markers.contains(name) && markers.value(name) == *tag)
            return;
        if (seen.records.value(name) == *tag) {
            next.records.insert(name, *tag);
            return;
        }
        if (!stored)
            stored = readRecord(path, files);
        if (!stored || stored->tag != *tag) {
            fail(name, unreadable());
            return;
        }
        CloudRecord record;
        try {
            record = downloaded(*stored);
        } catch (const AppError &e) {
            fail(name, CloudError(CloudError::Code::Other, e.description()));
            return;
        }
        next.records.insert(name, *tag);
        changes.modified.append({name, record, std::nullopt});
    }
};

// What a fetch on the worker gives back.
struct Fetched {
    CloudChanges changes;
    SeenFiles files;
    QStringList gone;    // record files of the zone no longer there
    QStringList written; // assets downloaded
};

// One fetch of the feed, on a worker: it owns copies of everything it reads.
struct FetchWork {
    QString dir;
    QString zoneId;
    std::optional<QByteArray> tokenBytes;
    SeenFiles files;
    bool loadSaved;
    QString workFolder;

    Fetched operator()() const
    {
        Feed feed;
        feed.seen = startingToken(zoneId, tokenBytes);
        feed.next.zone = zoneId;
        feed.files = files;
        if (loadSaved) {
            const SeenFiles saved = loadSeen(QDir(workFolder).filePath(seenFileName));
            for (auto it = saved.cbegin(); it != saved.cend(); ++it)
                feed.files.insert(it.key(), *it);
        }
        const SeenFiles before = feed.files;
        feed.markers = deletionMarkers(QDir(dir).filePath(deletedName));
        feed.downloads = privateFolder(QDir(workFolder).filePath(QStringLiteral("download")));

        const QDir records(QDir(dir).filePath(recordsName));
        const QStringList names = namesIn(records.path());
        for (const QString &name : names)
            feed.fetchRecord(records.filePath(name + suffix), name);

        Fetched out;
        // Files of this zone no longer there are forgotten.
        const QString prefix = records.path() + u'/';
        for (auto it = feed.files.begin(); it != feed.files.end();) {
            if (it.key().startsWith(prefix) && !names.contains(it.key().mid(prefix.size()).chopped(suffix.size()))) {
                out.gone.append(it.key());
                it = feed.files.erase(it);
            } else {
                ++it;
            }
        }
        if (feed.files != before) {
            try {
                saveSeen(workFolder, feed.files);
            } catch (const AppError &) {
                // Without the list, the next start reads the files again.
            }
        }
        feed.changes.deleted = feed.deletions();
        feed.changes.changeToken = feed.next.write();
        out.changes = std::move(feed.changes);
        out.files = std::move(feed.files);
        out.written = std::move(feed.written);
        return out;
    }
};

std::optional<CloudError> saveRecord(const QString &zoneDir, const CloudRecord &r, const Observer &observer)
{
    if (!validName(r.recordName))
        return CloudError(CloudError::Code::Other, QStringLiteral("That record's name can't be used in the cloud folder."));
    Stored stored{text::formatUuid(QUuid::createUuid()), {r.recordType, r.recordName, {}}, {}};
    for (auto it = r.fields.cbegin(); it != r.fields.cend(); ++it) {
        if (const auto *asset = std::get_if<CloudAsset>(&*it)) {
            QFile file(asset->fileURL);
            if (!file.open(QIODevice::ReadOnly))
                return CloudError(CloudError::Code::Other, QStringLiteral("A file to upload couldn't be read."));
            stored.assets.insert(it.key(), file.readAll());
        } else {
            stored.record.fields.insert(it.key(), *it);
        }
    }
    const QString path = QDir(zoneDir).filePath(recordsName + u'/' + r.recordName + suffix);
    if (!writeShared(path, FolderCloudDatabase::encodeRecord(stored)))
        return writeFailure();
    if (*observer)
        (*observer)(path);
    // The new tag already outlives an older marker; removing it only tidies.
    const QString marker = QDir(zoneDir).filePath(deletedName + u'/' + r.recordName + suffix);
    if (QFile::exists(marker) && QFile::remove(marker) && *observer)
        (*observer)(marker);
    return std::nullopt;
}

std::optional<CloudError> removeRecord(const QString &zoneDir, const QString &name, SeenFiles &seen,
                                       const Observer &observer)
{
    if (!validName(name))
        return CloudError(CloudError::Code::UnknownItem);
    const QString path = QDir(zoneDir).filePath(recordsName + u'/' + name + suffix);
    const QString marker = QDir(zoneDir).filePath(deletedName + u'/' + name + suffix);
    if (!QFile::exists(path))
        return CloudError(CloudError::Code::UnknownItem);
    auto tag = knownTag(seen, path);
    if (!tag) {
        if (const auto stored = readRecord(path, seen))
            tag = stored->tag;
    }
    const auto old = readObject(marker);
    if (tag && old && old->value(QStringLiteral("tag")).toString() == *tag) {
        if (QFile::remove(path) && *observer)
            (*observer)(path);
        return CloudError(CloudError::Code::UnknownItem);
    }
    // The marker goes first: a pass stopped between the two steps leaves a
    // record that its marker already declares deleted.
    const QJsonObject o{{QStringLiteral("format"), 1}, {QStringLiteral("recordName"), name},
                        {QStringLiteral("tag"), tag.value_or(QString())}};
    if (!writeShared(marker, compact(o)))
        return writeFailure();
    if (*observer)
        (*observer)(marker);
    if (QFile::remove(path) && *observer)
        (*observer)(path);
    return std::nullopt;
}

// What a modify request on the worker gives back.
struct Modified {
    CloudModifyResults results;
    SeenFiles files;
};

// One modify request, on a worker.
struct ModifyWork {
    QString dir;
    QList<CloudRecord> saving;
    QStringList deleting;
    SeenFiles files;
    Observer observer;

    Modified operator()() const
    {
        Modified out;
        out.files = files;
        for (const CloudRecord &r : saving)
            out.results.saved.append({r.recordName, saveRecord(dir, r, observer)});
        for (const QString &name : deleting)
            out.results.deleted.append({name, removeRecord(dir, name, out.files, observer)});
        return out;
    }
};

} // namespace

std::optional<FolderCloudDatabase::RecordFile> FolderCloudDatabase::decodeRecord(const QByteArray &bytes,
                                                                                 const QString &name)
{
    const auto parsed = parseObject(bytes);
    if (!parsed)
        return std::nullopt;
    const QJsonObject &o = *parsed;
    if (o.value(QStringLiteral("format")).toInt() != 1 || o.value(QStringLiteral("recordName")).toString() != name
        || o.value(QStringLiteral("tag")).toString().isEmpty() || !o.value(QStringLiteral("fields")).isObject())
        return std::nullopt;
    RecordFile s;
    s.tag = o.value(QStringLiteral("tag")).toString();
    s.record.recordType = o.value(QStringLiteral("recordType")).toString();
    s.record.recordName = name;
    const QJsonObject fields = o.value(QStringLiteral("fields")).toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const QJsonObject v = it->toObject();
        if (v.size() != 1)
            return std::nullopt;
        if (v.value(QStringLiteral("text")).isString()) {
            s.record.fields.insert(it.key(), v.value(QStringLiteral("text")).toString());
        } else if (const auto date = text::parseDate(v.value(QStringLiteral("date")).toString())) {
            s.record.fields.insert(it.key(), *date);
        } else if (v.value(QStringLiteral("asset")).isString()) {
            const auto asset = QByteArray::fromBase64Encoding(v.value(QStringLiteral("asset")).toString().toLatin1(),
                                                              QByteArray::AbortOnBase64DecodingErrors);
            if (!asset)
                return std::nullopt;
            s.assets.insert(it.key(), *asset);
        } else {
            return std::nullopt;
        }
    }
    return s;
}

QByteArray FolderCloudDatabase::encodeRecord(const RecordFile &file)
{
    QJsonObject fields;
    for (auto it = file.record.fields.cbegin(); it != file.record.fields.cend(); ++it) {
        if (const auto *s = std::get_if<QString>(&*it))
            fields.insert(it.key(), QJsonObject{{QStringLiteral("text"), *s}});
        else if (const auto *date = std::get_if<QDateTime>(&*it))
            fields.insert(it.key(), QJsonObject{{QStringLiteral("date"), text::formatDate(*date)}});
    }
    for (auto it = file.assets.cbegin(); it != file.assets.cend(); ++it)
        fields.insert(it.key(), QJsonObject{{QStringLiteral("asset"), QString::fromLatin1(it->toBase64())}});
    return compact({{QStringLiteral("format"), 1},
                    {QStringLiteral("recordType"), file.record.recordType},
                    {QStringLiteral("recordName"), file.record.recordName},
                    {QStringLiteral("tag"), file.tag},
                    {QStringLiteral("fields"), fields}});
}

FolderCloudDatabase::FolderCloudDatabase(Defaults &defaults, QString workFolder)
    : m_defaults(defaults), m_workFolder(std::move(workFolder)),
      m_observer(std::make_shared<std::function<void(const QString &)>>())
{
}

FolderCloudDatabase::~FolderCloudDatabase()
{
    for (const QString &path : std::as_const(m_downloads))
        QFile::remove(path);
}

void FolderCloudDatabase::setWriteObserver(std::function<void(const QString &)> observer)
{
    // The same object for every request: an observer may count across them.
    *m_observer = std::move(observer);
}

void FolderCloudDatabase::learn(const SeenFiles &seen, const QStringList &gone)
{
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        m_seen.insert(it.key(), *it);
    for (const QString &path : gone)
        m_seen.remove(path);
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
        if (*m_observer)
            (*m_observer)(path);
    }
    co_return;
}

QCoro::Task<CloudChanges> FolderCloudDatabase::recordZoneChanges(QString zone, std::optional<QByteArray> tokenBytes)
{
    const QString dir = zoneFolder(zone);
    const auto id = zoneId(dir);
    if (!id)
        throw CloudError(CloudError::Code::ZoneNotFound);
    // The worker owns copies of everything it reads.
    const FetchWork work{dir, *id, tokenBytes, m_seen, !m_seenLoaded, m_workFolder};
    Fetched fetched = co_await onWorker(work);
    m_seenLoaded = true;
    learn(fetched.files, fetched.gone);
    for (const QString &file : std::as_const(fetched.written)) {
        if (!m_downloads.contains(file))
            m_downloads.append(file);
    }
    co_return std::move(fetched.changes);
}

QCoro::Task<CloudModifyResults> FolderCloudDatabase::modifyRecords(QString zone, QList<CloudRecord> saving,
                                                                   QStringList deleting)
{
    const QString dir = zoneFolder(zone);
    if (!zoneId(dir))
        throw CloudError(CloudError::Code::ZoneNotFound);
    const ModifyWork work{dir, saving, deleting, m_seen, m_observer};
    Modified modified = co_await onWorker(work);
    learn(modified.files, {});
    co_return std::move(modified.results);
}

} // namespace corvane
