#include "FolderCloudDatabase.h"

#include "Defaults.h"
#include "Project.h"
#include "base/Coroutines.h"
#include "base/Text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QThreadPool>
#include <QUuid>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {
const QString recordsName = QStringLiteral("records");
const QString deletedName = QStringLiteral("deleted");
const QString zoneFileName = QStringLiteral("zone.json");
const QString suffix = QStringLiteral(".json");

// The thread the requests to one chosen folder do their work in it on, one
// request after another. A folder that never answers (a stalled network
// mount) holds its own thread alone: not the pool the rest of the app works
// on, and not the requests to a folder chosen after it. No thread is ever
// waited for at exit, so such a folder can't keep the app from quitting; an
// idle one ends by itself.
QThreadPool &folderThread(const QString &folder)
{
    static QMutex guard;
    static auto *const pools = new QHash<QString, QThreadPool *>;
    const QMutexLocker locked(&guard);
    QThreadPool *&pool = (*pools)[folder];
    if (!pool) {
        pool = new QThreadPool;
        pool->setMaxThreadCount(1);
    }
    return *pool;
}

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

// A deletion marker or the zone's identity is one short line of JSON; a file
// far larger is none of them and is not read.
constexpr qint64 largestSmallFile = 64 * 1024;

// A folder of the zone, held open. Whatever the sync service brings is outside
// input, so below the folder the user chose (itself possibly a link) nothing
// is reached through a link: each entry is opened relative to its open parent
// without following one, and a link planted in the shared folder never leads
// a read, write or removal elsewhere.
class Folder {
public:
    Folder(int fd, QString path, QString shown) : m_fd(fd), m_path(std::move(path)), m_shown(std::move(shown)) {}
    Folder(Folder &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)), m_shown(std::move(other.m_shown))
    {
    }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;
    Folder &operator=(Folder &&) = delete;
    ~Folder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int fd() const { return m_fd; }
    const QString &path() const { return m_path; }
    QString filePath(const QString &name) const { return QDir(m_path).filePath(name); }
    // An entry as the user finds it from the chosen folder: "Corvane/records/<NAME>.json".
    QString shown(const QString &name) const { return m_shown + u'/' + name; }

private:
    int m_fd;
    QString m_path;
    QString m_shown;
};

// The folder `name` of `parent`, made when `create` asks for it; none when it
// isn't there. Throws CloudError when a link or a file stands in its place.
std::optional<Folder> openFolder(int parent, const QString &name, QString path, const QString &shown, bool create)
{
    const QByteArray entry = QFile::encodeName(name);
    if (create && ::mkdirat(parent, entry.constData(), 0777) != 0 && errno != EEXIST)
        throw writeFailure();
    const int fd = ::openat(parent, entry.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        return Folder(fd, std::move(path), shown);
    if (errno == ENOENT)
        return std::nullopt;
    struct stat st {};
    if (::fstatat(parent, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        throw CloudError(
            CloudError::Code::Other,
            QStringLiteral("%1 in the sync folder is a link, so nothing is read or written through it.").arg(shown));
    throw CloudError(CloudError::Code::Other, QStringLiteral("%1 in the sync folder isn't a folder.").arg(shown));
}

// The zone's folder; the folder chosen above it is followed wherever it leads.
std::optional<Folder> openZone(const QString &zoneDir, bool create)
{
    const QFileInfo info(zoneDir);
    const int parent = ::open(QFile::encodeName(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        throw CloudError(CloudError::Code::Other, QStringLiteral("The cloud folder can't be found."));
    const auto closing = qScopeGuard([parent] { ::close(parent); });
    return openFolder(parent, info.fileName(), zoneDir, info.fileName(), create);
}

// A folder inside the zone's.
std::optional<Folder> openFolder(const Folder &parent, const QString &name, bool create)
{
    return openFolder(parent.fd(), name, parent.filePath(name), parent.shown(name), create);
}

// A file's modification time in nanoseconds, which tells two versions of a
// file apart more finely than its time in seconds.
qint64 modifiedNanoseconds(const struct stat &st)
{
    constexpr qint64 nanosecondsPerSecond = 1'000'000'000;
    return qint64(st.st_mtim.tv_sec) * nanosecondsPerSecond + st.st_mtim.tv_nsec;
}

using Seen = FolderCloudDatabase::Seen;

Seen identityOf(const struct stat &st)
{
    return Seen{quint64(st.st_dev), quint64(st.st_ino), modifiedNanoseconds(st), qint64(st.st_size), {}};
}

// Which entry stands at `name` now, a link itself rather than where it leads:
// its identity, size and time; none when there is none.
std::optional<Seen> identity(const Folder &folder, const QString &name)
{
    struct stat st {};
    if (::fstatat(folder.fd(), QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return identityOf(st);
}

// Why a file of the shared folder wasn't read.
enum class Refusal { none, link, notRegular, tooLarge };

// A file of the shared folder as it was read: its bytes and the identity it
// had; or why it was refused; or neither when it isn't there or couldn't be read.
struct FileRead {
    std::optional<QByteArray> bytes;
    Seen identity;
    Refusal refusal = Refusal::none;
};

// Reads the file `name` whole when it is a regular file of at most `limit`
// bytes. It is opened without following a link and without waiting for a
// writer (a named pipe), its kind and size are taken from the opened file,
// and no more than `limit` bytes and one are read, so neither a device nor a
// file that grows meanwhile is read without end.
FileRead readShared(const Folder &folder, const QString &name, qint64 limit)
{
    FileRead out;
    const int fd = ::openat(folder.fd(), QFile::encodeName(name).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            out.refusal = Refusal::link;
        return out;
    }
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return out;
    if (!S_ISREG(st.st_mode)) {
        out.refusal = Refusal::notRegular;
        return out;
    }
    if (st.st_size > limit) {
        out.refusal = Refusal::tooLarge;
        return out;
    }
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > limit) {
                out.refusal = Refusal::tooLarge;
                return out;
            }
            bytes.resize(qsizetype(std::min(limit + 1, total * 2)));
        }
        const ssize_t n = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return out;
        if (n == 0)
            break;
        total += n;
    }
    bytes.truncate(qsizetype(total));
    out.bytes = std::move(bytes);
    out.identity = identityOf(st);
    return out;
}

std::optional<QJsonObject> readObject(const Folder &folder, const QString &name)
{
    const FileRead read = readShared(folder, name, largestSmallFile);
    return read.bytes ? parseObject(*read.bytes) : std::nullopt;
}

std::optional<QJsonObject> readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseObject(file.readAll());
}

// Writes `bytes` to a new file beside `name` and renames it over the entry:
// the rename replaces whatever stands there, a link too, and never writes
// where a link leads. A killed write leaves the old entry and a stray file of
// another name, which every listing ignores.
bool writeShared(const Folder &folder, const QString &name, const QByteArray &bytes)
{
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    constexpr int tries = 16;
    for (int attempt = 0; attempt < tries; ++attempt) {
        QString temporary = name + u'.';
        for (int i = 0; i < 6; ++i)
            temporary += letters.at(int(QRandomGenerator::global()->bounded(letters.size())));
        const QByteArray temp = QFile::encodeName(temporary);
        const int fd =
            ::openat(folder.fd(), temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return false;
        bool written = true;
        for (qsizetype done = 0; written && done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            written = n > 0;
            done += written ? n : 0;
        }
        written = written && ::fsync(fd) == 0;
        written = ::close(fd) == 0 && written;
        if (written && ::renameat(folder.fd(), temp.constData(), folder.fd(), QFile::encodeName(name).constData()) == 0)
            return true;
        ::unlinkat(folder.fd(), temp.constData(), 0);
        return false;
    }
    return false;
}

// Removes the entry itself, a link too, never what a link leads to.
bool removeShared(const Folder &folder, const QString &name)
{
    return ::unlinkat(folder.fd(), QFile::encodeName(name).constData(), 0) == 0;
}

// The names of the well-formed entries of a folder ("<NAME>.json"), sorted,
// whatever kind of file each is: reading one tells.
QStringList namesIn(const std::optional<Folder> &folder)
{
    QStringList names;
    if (!folder)
        return names;
    const int fd = ::dup(folder->fd());
    DIR *dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const QString file = QFile::decodeName(entry->d_name);
        if (!file.endsWith(suffix))
            continue;
        const QString name = file.chopped(suffix.size());
        if (validName(name))
            names.append(name);
    }
    ::closedir(dir);
    names.sort();
    return names;
}

std::optional<QString> zoneId(const Folder &zone)
{
    const auto o = readObject(zone, zoneFileName);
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

// The tag each deletion marker of the folder names, by record name; a marker
// that can't be read, or isn't a plain file, marks nothing.
QHash<QString, QString> deletionMarkers(const std::optional<Folder> &folder)
{
    QHash<QString, QString> markers;
    for (const QString &name : namesIn(folder)) {
        const auto o = readObject(*folder, name + suffix);
        if (o && o->value(QStringLiteral("recordName")).toString() == name && o->value(QStringLiteral("tag")).isString())
            markers.insert(name, o->value(QStringLiteral("tag")).toString());
    }
    return markers;
}

using SeenFiles = FolderCloudDatabase::SeenFiles;
using Observer = std::shared_ptr<std::function<void(const QString &)>>;

const QString seenFileName = QStringLiteral("seen-records.json");

// The place in the work folder for what is kept of one chosen folder: the tags
// of its record files read, and the assets its fetches download. It is named
// after the folder, so a request to a folder no longer chosen that is answered
// late writes nothing where the requests to the folder chosen after it read.
QString keptFolder(const QString &workFolder, const QString &folder)
{
    const QByteArray name = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QDir(workFolder).filePath(QStringLiteral("folders/") + QString::fromLatin1(name));
}

// That place made, private (0700) like every folder above it up to the work
// folder; throws AppError.
QString makeKeptFolder(const QString &workFolder, const QString &kept)
{
    privateFolder(workFolder);
    privateFolder(QFileInfo(kept).path());
    return privateFolder(kept);
}

// The tag of the record file `file` when it is the very file read before.
std::optional<QString> knownTag(const SeenFiles &seen, const Folder &records, const QString &file)
{
    const auto it = seen.constFind(records.filePath(file));
    if (it == seen.cend())
        return std::nullopt;
    auto now = identity(records, file);
    if (!now)
        return std::nullopt;
    now->tag = it->tag;
    return *now == *it ? std::optional(it->tag) : std::nullopt;
}

using Stored = FolderCloudDatabase::RecordFile;

// A record file read and decoded, or why it was refused.
struct RecordRead {
    std::optional<Stored> stored;
    Refusal refusal = Refusal::none;
    // The file read whole that didn't decode, when it stood still while it was read.
    std::optional<Seen> undecoded;
};

// Reads the record file `file`; `seen` learns its tag when the file stood
// still while it was read.
RecordRead readRecord(const Folder &records, const QString &file, SeenFiles &seen)
{
    const FileRead read = readShared(records, file, coding::largestFile);
    if (!read.bytes)
        return {std::nullopt, read.refusal, std::nullopt};
    auto s = FolderCloudDatabase::decodeRecord(*read.bytes, file.chopped(suffix.size()));
    auto after = identity(records, file);
    const bool still = after && *after == read.identity;
    if (!s)
        return {std::nullopt, Refusal::none, still ? after : std::nullopt};
    if (still) {
        after->tag = s->tag;
        seen.insert(records.filePath(file), *after);
    }
    return {std::move(s), Refusal::none, std::nullopt};
}

// The failure of a record file that wasn't read, in the words the sync status shows.
CloudError recordFailure(const Folder &records, const QString &file, Refusal why)
{
    const QString shown = records.shown(file);
    switch (why) {
    case Refusal::link:
        return CloudError(CloudError::Code::Other,
                          QStringLiteral("%1 in the sync folder is a link, so it wasn't read.").arg(shown));
    case Refusal::notRegular:
        return CloudError(CloudError::Code::Other,
                          QStringLiteral("%1 in the sync folder isn't a regular file, so it wasn't read.").arg(shown));
    case Refusal::tooLarge:
        return CloudError(CloudError::Code::Other,
                          QStringLiteral("%1 in the sync folder is larger than 1 GiB, more than any project holds, "
                                         "so it wasn't read.")
                              .arg(shown));
    case Refusal::none:
        break;
    }
    return unreadable();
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

// The tags kept of the record files of the zone folder `dir`: its chosen
// folder's own list, or where there is none yet, what the one list that
// earlier versions kept for every folder holds of it.
SeenFiles loadSeen(const QString &workFolder, const QString &kept, const QString &dir)
{
    const QString own = QDir(kept).filePath(seenFileName);
    if (QFileInfo::exists(own))
        return loadSeen(own);
    const QString prefix = QDir(dir).filePath(recordsName) + u'/';
    SeenFiles seen = loadSeen(QDir(workFolder).filePath(seenFileName));
    seen.removeIf([&prefix](const SeenFiles::iterator &it) { return !it.key().startsWith(prefix); });
    return seen;
}

void saveSeen(const QString &kept, const SeenFiles &seen)
{
    QJsonObject files;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        files.insert(it.key(), QJsonArray{QString::number(it->device), QString::number(it->inode),
                                          QString::number(it->modified), QString::number(it->size), it->tag});
    }
    writePrivateFile(QDir(kept).filePath(seenFileName),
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
    SeenFiles files;           // the tags of record files known
    SeenFiles undecodedBefore; // record files that didn't decode at earlier fetches
    SeenFiles undecoded;       // those that still stand, and the ones that didn't decode now
    QStringList written;       // the assets written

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
    // leftover of its own deletion (left out), unreadable or refused (given as a
    // failure), or changed (given with its assets as local files).
    void fetchRecord(const Folder &records, const QString &name)
    {
        const QString file = name + suffix;
        std::optional<Stored> stored;
        std::optional<QString> tag = knownTag(files, records, file);
        if (!tag) {
            // A file that didn't decode is read again only once it has changed: it may be a large one.
            if (stillUndecoded(records, file)) {
                fail(name, unreadable());
                return;
            }
            RecordRead read = readFile(records, file);
            if (!read.stored) {
                fail(name, recordFailure(records, file, read.refusal));
                return;
            }
            stored = std::move(read.stored);
            tag = stored->tag;
        }
        // A marker naming this very version: the deletion won, the file is a leftover.
        if (markers.contains(name) && markers.value(name) == *tag)
            return;
        if (seen.records.value(name) == *tag) {
            next.records.insert(name, *tag);
            return;
        }
        if (!stored) {
            RecordRead read = readFile(records, file);
            if (!read.stored) {
                fail(name, recordFailure(records, file, read.refusal));
                return;
            }
            stored = std::move(read.stored);
        }
        if (stored->tag != *tag) {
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

    // Whether `file` is the very file that didn't decode at an earlier fetch; it is kept as such.
    bool stillUndecoded(const Folder &records, const QString &file)
    {
        const QString path = records.filePath(file);
        const auto before = undecodedBefore.constFind(path);
        if (before == undecodedBefore.cend() || identity(records, file) != *before)
            return false;
        undecoded.insert(path, *before);
        return true;
    }

    RecordRead readFile(const Folder &records, const QString &file)
    {
        RecordRead read = readRecord(records, file, files);
        if (read.undecoded)
            undecoded.insert(records.filePath(file), *read.undecoded);
        return read;
    }
};

// What a fetch on the worker gives back.
struct Fetched {
    CloudChanges changes;
    SeenFiles files;
    SeenFiles undecoded; // record files that didn't decode, as they stood
    QStringList gone;    // record files of the zone no longer there
    QStringList written; // assets downloaded
};

// One fetch of the feed, on a worker: it owns copies of everything it reads.
struct FetchWork {
    QString dir;
    std::optional<QByteArray> tokenBytes;
    SeenFiles files;
    SeenFiles undecoded;
    bool loadSaved;
    QString workFolder;
    QString kept; // the chosen folder's own place in the work folder

    Fetched operator()() const
    {
        const std::optional<Folder> zone = openZone(dir, false);
        const std::optional<QString> id = zone ? zoneId(*zone) : std::nullopt;
        if (!id)
            throw CloudError(CloudError::Code::ZoneNotFound);
        Feed feed;
        feed.seen = startingToken(*id, tokenBytes);
        feed.next.zone = *id;
        feed.files = files;
        feed.undecodedBefore = undecoded;
        if (loadSaved) {
            const SeenFiles saved = loadSeen(workFolder, kept, dir);
            for (auto it = saved.cbegin(); it != saved.cend(); ++it)
                feed.files.insert(it.key(), *it);
        }
        const SeenFiles before = feed.files;
        feed.markers = deletionMarkers(openFolder(*zone, deletedName, false));
        const QString own = makeKeptFolder(workFolder, kept);
        feed.downloads = privateFolder(QDir(own).filePath(QStringLiteral("download")));

        const std::optional<Folder> records = openFolder(*zone, recordsName, false);
        const QStringList names = namesIn(records);
        for (const QString &name : names)
            feed.fetchRecord(*records, name);

        Fetched out;
        // Files of this zone no longer there are forgotten.
        const QString prefix = QDir(dir).filePath(recordsName) + u'/';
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
                saveSeen(own, feed.files);
            } catch (const AppError &) {
                // Without the list, the next start reads the files again.
            }
        }
        feed.changes.deleted = feed.deletions();
        feed.changes.changeToken = feed.next.write();
        out.changes = std::move(feed.changes);
        out.files = std::move(feed.files);
        out.undecoded = std::move(feed.undecoded);
        out.written = std::move(feed.written);
        return out;
    }
};

// The zone's folders as one modify request writes them; a folder that isn't there fails each record.
struct Zone {
    std::optional<Folder> records;
    std::optional<Folder> deleted;
};

std::optional<CloudError> saveRecord(const Zone &zone, const CloudRecord &r, const Observer &observer)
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
    const QString file = r.recordName + suffix;
    if (!zone.records || !writeShared(*zone.records, file, FolderCloudDatabase::encodeRecord(stored)))
        return writeFailure();
    if (*observer)
        (*observer)(zone.records->filePath(file));
    // The new tag already outlives an older marker; removing it only tidies.
    if (zone.deleted && removeShared(*zone.deleted, file) && *observer)
        (*observer)(zone.deleted->filePath(file));
    return std::nullopt;
}

std::optional<CloudError> removeRecord(const Zone &zone, const QString &name, SeenFiles &seen, const Observer &observer)
{
    if (!validName(name) || !zone.records)
        return CloudError(CloudError::Code::UnknownItem);
    const Folder &records = *zone.records;
    const QString file = name + suffix;
    if (!identity(records, file))
        return CloudError(CloudError::Code::UnknownItem);
    auto tag = knownTag(seen, records, file);
    if (!tag) {
        if (const auto read = readRecord(records, file, seen); read.stored)
            tag = read.stored->tag;
    }
    if (!zone.deleted)
        return writeFailure();
    const Folder &deleted = *zone.deleted;
    const auto old = readObject(deleted, file);
    if (tag && old && old->value(QStringLiteral("tag")).toString() == *tag) {
        if (removeShared(records, file) && *observer)
            (*observer)(records.filePath(file));
        return CloudError(CloudError::Code::UnknownItem);
    }
    // The marker goes first: a pass stopped between the two steps leaves a
    // record that its marker already declares deleted.
    const QJsonObject o{{QStringLiteral("format"), 1}, {QStringLiteral("recordName"), name},
                        {QStringLiteral("tag"), tag.value_or(QString())}};
    if (!writeShared(deleted, file, compact(o)))
        return writeFailure();
    if (*observer)
        (*observer)(deleted.filePath(file));
    if (removeShared(records, file) && *observer)
        (*observer)(records.filePath(file));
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
        const std::optional<Folder> folder = openZone(dir, false);
        if (!folder || !zoneId(*folder))
            throw CloudError(CloudError::Code::ZoneNotFound);
        const Zone zone{openFolder(*folder, recordsName, false), openFolder(*folder, deletedName, false)};
        for (const CloudRecord &r : saving)
            out.results.saved.append({r.recordName, saveRecord(zone, r, observer)});
        for (const QString &name : deleting)
            out.results.deleted.append({name, removeRecord(zone, name, out.files, observer)});
        return out;
    }
};

// Whether the folder chosen can be used, looked at on the folder's thread.
struct StatusProbe {
    QString folder;

    CloudAccountStatus operator()() const
    {
        const QFileInfo info(folder);
        // A folder that is not there may be a sync service's mount that is not up yet.
        if (!info.exists())
            return CloudAccountStatus::TemporarilyUnavailable;
        if (!info.isDir() || !info.isReadable() || !info.isWritable())
            return CloudAccountStatus::Restricted;
        return CloudAccountStatus::Available;
    }
};

// Makes the zone's folders and its identity where they are missing, on the folder's thread.
struct SaveZoneWork {
    QString dir;
    Observer observer;

    bool operator()() const
    {
        const std::optional<Folder> folder = openZone(dir, true);
        if (!folder || !openFolder(*folder, recordsName, true) || !openFolder(*folder, deletedName, true))
            throw writeFailure();
        if (!zoneId(*folder)) {
            const QJsonObject o{{QStringLiteral("zone"), text::formatUuid(QUuid::createUuid())}};
            if (!writeShared(*folder, zoneFileName, compact(o)))
                throw writeFailure();
            if (*observer)
                (*observer)(folder->filePath(zoneFileName));
        }
        return true;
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

void FolderCloudDatabase::Known::learn(const SeenFiles &files, const QStringList &gone)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        seen.insert(it.key(), *it);
    for (const QString &path : gone)
        seen.remove(path);
}

QString FolderCloudDatabase::chosenFolder() const
{
    return QDir::cleanPath(m_defaults.string(folderKey).value_or(QString()));
}

QCoro::Task<CloudAccountStatus> FolderCloudDatabase::accountStatus()
{
    const QString folder = chosenFolder();
    if (folder.isEmpty())
        co_return CloudAccountStatus::NoAccount;
    const StatusProbe probe{folder};
    const CloudAccountStatus status = co_await onWorker(folderThread(folder), probe);
    co_return status;
}

QString FolderCloudDatabase::zoneFolder(const QString &folder, const QString &zone)
{
    if (folder.isEmpty())
        throw CloudError(CloudError::Code::Other, QStringLiteral("No cloud folder is set."));
    if (!validZone(zone))
        throw CloudError(CloudError::Code::ZoneNotFound);
    // Whether the folder is there is for the folder's thread to find: opening the zone says so.
    return QDir(folder).filePath(zone);
}

QCoro::Task<void> FolderCloudDatabase::saveZone(QString zone)
{
    const QString folder = chosenFolder();
    const SaveZoneWork work{zoneFolder(folder, zone), m_observer};
    co_await onWorker(folderThread(folder), work);
}

QCoro::Task<CloudChanges> FolderCloudDatabase::recordZoneChanges(QString zone, std::optional<QByteArray> tokenBytes)
{
    // The worker owns copies of everything it reads. What it learns goes to
    // what is known of its own folder, however late it answers.
    const QString folder = chosenFolder();
    const QString dir = zoneFolder(folder, zone);
    const Known &known = m_known[folder];
    const FetchWork work{dir,
                         tokenBytes,
                         known.seen,
                         known.undecoded,
                         !known.seenLoaded,
                         m_workFolder,
                         keptFolder(m_workFolder, folder)};
    Fetched fetched = co_await onWorker(folderThread(folder), work);
    Known &learnt = m_known[folder];
    learnt.seenLoaded = true;
    learnt.learn(fetched.files, fetched.gone);
    learnt.undecoded = std::move(fetched.undecoded);
    for (const QString &file : std::as_const(fetched.written)) {
        if (!m_downloads.contains(file))
            m_downloads.append(file);
    }
    co_return std::move(fetched.changes);
}

QCoro::Task<CloudModifyResults> FolderCloudDatabase::modifyRecords(QString zone, QList<CloudRecord> saving,
                                                                   QStringList deleting)
{
    const QString folder = chosenFolder();
    const QString dir = zoneFolder(folder, zone);
    const ModifyWork work{dir, saving, deleting, m_known[folder].seen, m_observer};
    Modified modified = co_await onWorker(folderThread(folder), work);
    m_known[folder].learn(modified.files, {});
    co_return std::move(modified.results);
}

} // namespace corvane
