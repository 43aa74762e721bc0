/*
 * Tests the CloudDatabase contract on two backends, the in-memory server and the shared-folder
 * database, and then behaviour that only the folder backend has. The folder tests cover its file
 * layout, damaged and foreign files, deletion markers, refusal of links and special files, the
 * tags of record files it keeps across restarts, and a stalled folder not holding up another one.
 * Cloud hands out several devices of one cloud, so that one device's writes show up in another's
 * change feed. Requests are asynchronous and are driven to completion through await and outcome;
 * feeds are compared with and without change tokens.
 */
#include "model/CloudTesting.h"
#include "model/Defaults.h"
#include "model/FolderCloudDatabase.h"
#include "model/MemoryCloudServer.h"
#include "model/Project.h"
#include "base/Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <fcntl.h>
#include <list>
#include <sys/stat.h>
#include <unistd.h>

using namespace corvane;
using namespace corvane::testing;

namespace {
// Every request in this file goes to this one zone, and the folder paths checked below all start
// with "Corvane/".
const QString zone = QStringLiteral("Corvane");

// Devices of one cloud, either in memory or over one shared folder.
class Cloud {
public:
    // Creates the shared cloud folder up front, so folder devices find it in place; a missing
    // folder reports only TemporarilyUnavailable.
    explicit Cloud(bool folder) : m_folder(folder)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("cloud"));
    }
    // Memory devices all come from one server. Each folder device gets its own Defaults file and
    // work directory, numbered by how many were made before it, and all of them point at the same
    // cloud folder. For example, the third device gets defaults-2.json and work-2.
    std::shared_ptr<CloudDatabase> device()
    {
        if (!m_folder)
            return m_server.device();
        const int n = int(m_defaults.size());
        m_defaults.emplace_back(m_dir.filePath(QStringLiteral("defaults-%1.json").arg(n)));
        m_defaults.back().setString(FolderCloudDatabase::folderKey, cloudFolder());
        return std::make_shared<FolderCloudDatabase>(m_defaults.back(), m_dir.filePath(QStringLiteral("work-%1").arg(n)));
    }
    QString cloudFolder() const { return m_dir.filePath(QStringLiteral("cloud")); }
    QString scratch(const QString &name) const { return m_dir.filePath(name); }

private:
    bool m_folder;
    QTemporaryDir m_dir;
    MemoryCloudServer m_server;
    // std::list never moves its elements when one is added, so the Defaults an earlier device was
    // built with keeps its address.
    std::list<Defaults> m_defaults;
};

// Every record name is a fresh UUID in text form, so tests never collide. No order between two
// names is assumed, which is why one test sorts two names with min and max.
QString newName() { return text::formatUuid(QUuid::createUuid()); }

// A Project record with one field of each kind (an asset, a text and a date), so that fetches can
// check every field kind.
CloudRecord projectRecord(const QString &name, const QString &assetPath, const QString &brand)
{
    return {QStringLiteral("Project"), name,
            {{QStringLiteral("data"), CloudAsset{assetPath}},
             {QStringLiteral("brand"), brand},
             {QStringLiteral("editedAt"), QDateTime::fromSecsSinceEpoch(1790812800, Qt::UTC)}}};
}

// Returns the path so calls can be nested. A file that can't be opened stops the whole run through
// qFatal instead of failing a single test.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

// Gives empty bytes when the fetch has no record or no "data" asset, so a comparison fails instead
// of dereferencing nothing.
QByteArray assetOf(const CloudFetched &f)
{
    return f.record && f.record->asset(QStringLiteral("data")) ? readAll(f.record->asset(QStringLiteral("data"))->fileURL)
                                                               : QByteArray();
}

// Saves and deletes in the shared zone and waits for the per-record results.
CloudModifyResults modify(CloudDatabase &db, QList<CloudRecord> saving, QStringList deleting = {})
{
    return await(db.modifyRecords(zone, std::move(saving), std::move(deleting)));
}

// lstat reports a link's own mode, not its target's. Only the permission bits are kept, and 0
// means the path couldn't be examined.
unsigned modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

// Writes a record file into the zone of `folder` by hand, as another computer's save leaves it.
QString putRecord(const QString &folder, const QString &name, const QString &tag, const QByteArray &asset)
{
    // Uses the same encoding a save writes: a tag, the record with no plain fields, and the asset
    // bytes under "data".
    return writeFile(folder + QStringLiteral("/Corvane/records/") + name + QStringLiteral(".json"),
                     FolderCloudDatabase::encodeRecord(
                         {tag, {QStringLiteral("Project"), name, {}}, {{QStringLiteral("data"), asset}}}));
}

// Writes `bytes` over the file at `path` in place, keeping its size and time: to the folder it
// stays the very file it was.
bool overwriteInPlace(const QString &path, const QByteArray &bytes)
{
    // Refuses bytes of another size, since then the file could not keep its identity.
    struct stat before {};
    if (::stat(QFile::encodeName(path).constData(), &before) != 0 || before.st_size != bytes.size())
        return false;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) || file.write(bytes) != bytes.size())
            return false;
    }
    // UTIME_OMIT leaves the access time alone, while the modification time is set back to the one
    // read before the write.
    const timespec kept[2] = {{0, UTIME_OMIT}, before.st_mtim};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), kept, 0) == 0;
}

QStringList namesOf(const QList<CloudFetched> &fetched)
{
    QStringList names;
    for (const CloudFetched &f : fetched)
        names.append(f.recordName);
    return names;
}

QStringList filesUnder(const QString &dir)
{
    QStringList out;
    // Hidden files are listed too, so that dot files or temporary leftovers in the folder would
    // break the expected list.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(dir).relativeFilePath(it.next()));
    // Sorted so that comparisons don't depend on the order the directory is walked in.
    out.sort();
    return out;
}
} // namespace

class TestCloudDatabase : public QObject {
    Q_OBJECT
private slots:
    // Qt's test mode sends standard locations to test directories, so the tests don't write into
    // the user's real ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Shared data table: each cross-backend test runs once against the memory server and once
    // against a folder.
    void backends_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("memory") << false;
        QTest::newRow("folder") << true;
    }

    void feedCarriesEveryDevicesWritesAndDeletions_data() { backends_data(); }
    void feedCarriesEveryDevicesWritesAndDeletions()
    {
        QFETCH(bool, folder);
        Cloud cloud(folder);
        auto a = cloud.device();
        auto b = cloud.device();
        // Both backends report an available account for a fresh device.
        QCOMPARE(await(a->accountStatus()), CloudAccountStatus::Available);
        // Each device sets up the zone itself before using it; the second saveZone finds the zone
        // already made.
        await(a->saveZone(zone));
        await(b->saveZone(zone));

        const QString name = newName();
        const QString asset = writeFile(cloud.scratch(QStringLiteral("up.json")), "{\"v\":1}");
        // A save gives one result per record, in the order given; no error means the asset file
        // was read and stored.
        const CloudModifyResults saved = modify(*a, {projectRecord(name, asset, QStringLiteral("Acme"))});
        QCOMPARE(saved.saved.size(), 1);
        QVERIFY(!saved.saved[0].error);

        // The writer's own feed holds its write, with every field.
        const CloudChanges own = await(a->recordZoneChanges(zone, std::nullopt));
        // A fetch without a token is a full fetch, and the writing device's own changes are part
        // of it.
        QCOMPARE(own.modified.size(), 1);
        QCOMPARE(own.modified[0].recordName, name);
        QCOMPARE(own.modified[0].record->recordType, QStringLiteral("Project"));
        QCOMPARE(own.modified[0].record->text(QStringLiteral("brand")), std::optional(QStringLiteral("Acme")));
        QCOMPARE(own.modified[0].record->date(QStringLiteral("editedAt")),
                 std::optional(QDateTime::fromSecsSinceEpoch(1790812800, Qt::UTC)));
        QCOMPARE(assetOf(own.modified[0]), QByteArray("{\"v\":1}"));
        // One record fits in a single page, so no more pages follow.
        QVERIFY(!own.moreComing);

        // The other device sees the same asset bytes through its own download.
        CloudChanges seen = await(b->recordZoneChanges(zone, std::nullopt));
        QCOMPARE(seen.modified.size(), 1);
        QCOMPARE(assetOf(seen.modified[0]), QByteArray("{\"v\":1}"));
        // This token marks b's position after the full fetch; fetches from it hold only what
        // changed since.
        const QByteArray tokenB = seen.changeToken;

        // Nothing new since the token.
        seen = await(b->recordZoneChanges(zone, tokenB));
        QVERIFY(seen.modified.isEmpty());
        QVERIFY(seen.deleted.isEmpty());

        // The upload read the file at request time: changing it later changes nothing.
        writeFile(asset, "{\"v\":2}");
        // The asset was copied when the record was saved, so the stored bytes stay those of the
        // first write.
        QCOMPARE(assetOf(await(a->recordZoneChanges(zone, std::nullopt)).modified.value(0)), QByteArray("{\"v\":1}"));

        // A second save reads the file again, so a fetch from tokenB now holds the second content.
        modify(*a, {projectRecord(name, asset, QStringLiteral("Acme"))});
        seen = await(b->recordZoneChanges(zone, tokenB));
        QCOMPARE(seen.modified.size(), 1);
        QCOMPARE(assetOf(seen.modified[0]), QByteArray("{\"v\":2}"));
        const QByteArray tokenB2 = seen.changeToken;

        // The record is deleted by the device that didn't write it; a's feed from its first token
        // lists it only among the deletions.
        const CloudModifyResults removed = modify(*b, {}, {name});
        QCOMPARE(removed.deleted.size(), 1);
        QVERIFY(!removed.deleted[0].error);
        const CloudChanges afterDelete = await(a->recordZoneChanges(zone, own.changeToken));
        QVERIFY(afterDelete.modified.isEmpty());
        QCOMPARE(afterDelete.deleted, QStringList{name});
        // The deleting device's own feed holds its deletion too.
        const CloudChanges own2 = await(b->recordZoneChanges(zone, tokenB2));
        QCOMPARE(own2.deleted, QStringList{name});

        // Saved again after its deletion, the record lives again.
        modify(*a, {projectRecord(name, asset, QStringLiteral("Acme"))});
        // A save after the deletion shows up as a modification, and the deletion is not repeated
        // in the feed.
        const CloudChanges back = await(b->recordZoneChanges(zone, own2.changeToken));
        QCOMPARE(back.modified.size(), 1);
        QVERIFY(back.deleted.isEmpty());
    }

    void deletingWhatIsNotThereIsUnknownItem_data() { backends_data(); }
    void deletingWhatIsNotThereIsUnknownItem()
    {
        QFETCH(bool, folder);
        Cloud cloud(folder);
        auto a = cloud.device();
        await(a->saveZone(zone));
        const QString name = newName();
        const QString asset = writeFile(cloud.scratch(QStringLiteral("up.json")), "{}");
        modify(*a, {projectRecord(name, asset, QStringLiteral("Acme"))});

        // Results follow the request order. The unknown name fails, the existing one is deleted,
        // and naming it again fails because the first deletion already removed it.
        const CloudModifyResults r = modify(*a, {}, {newName(), name, name});
        QCOMPARE(r.deleted.size(), 3);
        QCOMPARE(r.deleted[0].error->code(), CloudError::Code::UnknownItem);
        QVERIFY(!r.deleted[1].error);
        QCOMPARE(r.deleted[2].error->code(), CloudError::Code::UnknownItem);
    }

    void requestsFailClearly_data() { backends_data(); }
    void requestsFailClearly()
    {
        QFETCH(bool, folder);
        Cloud cloud(folder);
        auto a = cloud.device();
        // Before saveZone the zone doesn't exist, so a fetch fails with ZoneNotFound rather than
        // returning an empty feed.
        QCOMPARE(cloudError(a->recordZoneChanges(zone, std::nullopt))->code(), CloudError::Code::ZoneNotFound);
        await(a->saveZone(zone));
        await(a->saveZone(zone)); // saving an existing zone again is fine
        // A token this backend never issued is reported as expired, the same code a real expired
        // token gives.
        QCOMPARE(cloudError(a->recordZoneChanges(zone, QByteArray("not a token")))->code(),
                 CloudError::Code::ChangeTokenExpired);

        // An upload whose file is gone fails alone.
        const QString good = newName();
        const QString asset = writeFile(cloud.scratch(QStringLiteral("up.json")), "{}");
        // The first record's asset file doesn't exist, so its save fails with a description. The
        // second record in the same request still saves and is the only one fetched.
        const CloudModifyResults r = modify(*a, {projectRecord(newName(), cloud.scratch(QStringLiteral("missing.json")), {}),
                                                 projectRecord(good, asset, {})});
        QVERIFY(r.saved[0].error);
        QVERIFY(!r.saved[0].error->description().isEmpty());
        QVERIFY(!r.saved[1].error);
        const CloudChanges c = await(a->recordZoneChanges(zone, std::nullopt));
        QCOMPARE(c.modified.size(), 1);
        QCOMPARE(c.modified[0].recordName, good);
    }

    void folderAccountFollowsTheSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<CloudAccountStatus>("status");
        QTest::newRow("no folder set") << QString() << CloudAccountStatus::NoAccount;
        QTest::newRow("folder not there") << QStringLiteral("absent") << CloudAccountStatus::TemporarilyUnavailable;
        // The setting names a file: the path exists but can't hold a zone, which is Restricted
        // rather than unavailable.
        QTest::newRow("a file, not a folder") << QStringLiteral("file") << CloudAccountStatus::Restricted;
        QTest::newRow("a folder") << QStringLiteral("cloud") << CloudAccountStatus::Available;
    }
    void folderAccountFollowsTheSetting()
    {
        QFETCH(QString, setting);
        QFETCH(CloudAccountStatus, status);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("cloud"));
        writeFile(dir.filePath(QStringLiteral("file")), "x");
        Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
        // With no setting written, the database has no folder at all, which is the no-account
        // case.
        if (!setting.isEmpty())
            defaults.setString(FolderCloudDatabase::folderKey, dir.filePath(setting));
        FolderCloudDatabase db(defaults, dir.filePath(QStringLiteral("work")));
        QCOMPARE(await(db.accountStatus()), status);
        // Any status other than Available must make saveZone fail with a description a user can
        // read.
        if (status != CloudAccountStatus::Available)
            QVERIFY(!cloudError(db.saveZone(zone))->description().isEmpty());
    }

    void folderHoldsOneFilePerRecordAndMarkersOnly()
    {
        Cloud cloud(true);
        auto a = cloud.device();
        await(a->saveZone(zone));
        const QString kept = newName(), dropped = newName();
        const QString asset = writeFile(cloud.scratch(QStringLiteral("up.json")), "{}");
        modify(*a, {projectRecord(kept, asset, {}), projectRecord(dropped, asset, {})});
        // The deletion leaves a marker under deleted/ in place of the record file. The expected
        // list also rules out any other file, such as a leftover from an unfinished write.
        modify(*a, {projectRecord(kept, asset, {})}, {dropped});
        QCOMPARE(filesUnder(cloud.cloudFolder()),
                 (QStringList{QStringLiteral("Corvane/deleted/") + dropped + QStringLiteral(".json"),
                              QStringLiteral("Corvane/records/") + kept + QStringLiteral(".json"),
                              QStringLiteral("Corvane/zone.json")}));
        // A record name that climbs out of records/ is refused with a described error instead of
        // being written outside it.
        QVERIFY(!modify(*a, {projectRecord(QStringLiteral("../escape"), asset, {})}).saved[0].error->description().isEmpty());
        // Deleting by such a name finds nothing, and zone.json is not touched.
        QCOMPARE(modify(*a, {}, {QStringLiteral("../zone")}).deleted[0].error->code(), CloudError::Code::UnknownItem);
    }

    void folderIgnoresForeignFilesAndStopsAtDamage()
    {
        Cloud cloud(true);
        auto a = cloud.device();
        await(a->saveZone(zone));
        const QString name = newName();
        const QString asset = writeFile(cloud.scratch(QStringLiteral("up.json")), "{}");
        modify(*a, {projectRecord(name, asset, {})});
        const QString records = cloud.cloudFolder() + QStringLiteral("/Corvane/records/");
        // The copies below reuse valid encoded bytes, so that only the file names set them apart.
        const QByteArray good = readAll(records + name + QStringLiteral(".json"));
        // A sync service's conflict copy, an unfinished write, a lower-case name, notes.
        writeFile(records + name + QStringLiteral(" (conflicted copy).json"), good);
        writeFile(records + name + QStringLiteral(".json.Xa81kq"), good);
        writeFile(records + name.toLower() + QStringLiteral(".json"), good);
        writeFile(records + QStringLiteral("notes.txt"), "hello");
        // Only the record's own file counts; the conflict copy, the unfinished write, the other
        // name and the note add no records.
        CloudChanges c = await(a->recordZoneChanges(zone, std::nullopt));
        QCOMPARE(c.modified.size(), 1);
        QCOMPARE(c.modified[0].recordName, name);
        // This token is kept so that the next fetch shows only the damaged file.
        const QByteArray token = c.changeToken;

        // A record file cut short (half synced) is an error of that record, read again next time.
        const QString damaged = newName();
        // Half the bytes of a valid file can't decode, so the record comes with an error instead
        // of being skipped.
        writeFile(records + damaged + QStringLiteral(".json"), good.left(good.size() / 2));
        c = await(a->recordZoneChanges(zone, token));
        QCOMPARE(c.modified.size(), 1);
        QCOMPARE(c.modified[0].recordName, damaged);
        QVERIFY(c.modified[0].error);
        // Saving the record replaces the damaged file, and the next fetch delivers the record
        // decoded.
        modify(*a, {projectRecord(damaged, asset, {})});
        c = await(a->recordZoneChanges(zone, c.changeToken));
        QCOMPARE(c.modified.size(), 1);
        QVERIFY(c.modified[0].record);
    }

    // A record file that didn't decode may be a large one: while it stays the same file it is
    // given as unreadable again without being read, and once it changes it is read again.
    void folderRecordThatDidntDecodeIsReadAgainOnlyOnceChanged()
    {
        Cloud cloud(true);
        auto a = cloud.device();
        await(a->saveZone(zone));
        const QString name = newName();
        const QByteArray good = FolderCloudDatabase::encodeRecord(
            {newName(), {QStringLiteral("Project"), name, {{QStringLiteral("brand"), QStringLiteral("Acme")}}}, {}});
        // Changing the first byte breaks the encoding but keeps the size, so the mended bytes
        // written later fit the same length.
        QByteArray damaged = good;
        damaged[0] = 'x';
        const QString path = cloud.cloudFolder() + QStringLiteral("/Corvane/records/") + name + QStringLiteral(".json");
        writeFile(path, damaged);
        // The damaged file comes as a record with an error; the next steps check when that file is
        // read again.
        CloudChanges c = await(a->recordZoneChanges(zone, std::nullopt));
        QCOMPARE(c.modified.size(), 1);
        QVERIFY(c.modified[0].error);

        // Mended in place, its size and time kept: to the folder it is the same file.
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write(good), good.size());
        }
        const timespec kept[2] = {{0, UTIME_OMIT}, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), kept, 0), 0);
        // With the same size and modification time, the file is taken as unchanged: the stored
        // failure is given again, and the now valid bytes are not read.
        c = await(a->recordZoneChanges(zone, c.changeToken));
        QCOMPARE(c.modified.size(), 1);
        QVERIFY(!c.modified[0].record);
        QCOMPARE(c.modified[0].error->description(), QStringLiteral("A record in the cloud folder couldn't be read."));

        // Moving the modification time on by one second makes the file a changed one, so it is
        // read and decodes.
        const timespec changed[2] = {{0, UTIME_OMIT}, {before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), changed, 0), 0);
        c = await(a->recordZoneChanges(zone, c.changeToken));
        QCOMPARE(c.modified.size(), 1);
        QVERIFY(c.modified[0].record);
        QCOMPARE(c.modified[0].record->text(QStringLiteral("brand")), std::optional(QStringLiteral("Acme")));
    }

    // Each folder's requests wait only for that folder: one that doesn't answer holds up none to
    // the folder chosen after it.
    void folderChosenAfterOneThatDoesntAnswerIsServedAtOnce()
    {
        QTemporaryDir dir;
        const QString stalled = dir.filePath(QStringLiteral("stalled"));
        const QString chosen = dir.filePath(QStringLiteral("chosen"));
        QVERIFY(QDir().mkpath(stalled) && QDir().mkpath(chosen));
        Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
        defaults.setString(FolderCloudDatabase::folderKey, stalled);
        FolderCloudDatabase db(defaults, dir.filePath(QStringLiteral("work")));
        // Only the first write under the stalled folder is held; the later saveZone to the chosen
        // folder writes freely.
        const auto folder = holdFirstWrite(db, stalled);
        // Releases the held write even when a check fails early, before db is destroyed.
        const auto letGo = qScopeGuard([folder] { folder->letGo.release(); });
        auto held = db.saveZone(zone);
        // Spins the event loop until the write observer reports that it is waiting, which shows
        // the first request reached the folder.
        QTRY_VERIFY(folder->holding);

        // The folder is switched while the first request is still blocked.
        defaults.setString(FolderCloudDatabase::folderKey, chosen);
        auto status = db.accountStatus();
        // The status of the new folder must come back while the old folder's write is still held.
        QTRY_VERIFY(status.isReady());
        QCOMPARE(await(std::move(status)), CloudAccountStatus::Available);
        await(db.saveZone(zone));
        // The zone was set up in the chosen folder while the stalled folder still held its write.
        QVERIFY(QFile::exists(chosen + QStringLiteral("/Corvane/zone.json")));
        // The stalled write still waits and its saveZone is still pending, so the chosen folder's
        // requests didn't queue behind it.
        QVERIFY(folder->holding);
        QVERIFY(!held.isReady());

        folder->letGo.release();
        // Once released, the held request finishes as well.
        QTRY_VERIFY(held.isReady());
    }

    // A fetch from a folder that stopped answering, answered only after another folder was
    // chosen and fetched from, touches nothing of that folder's: not the files its fetch gave,
    // not what is kept of its record file that didn't decode, not the tags kept of its record
    // files for the next start.
    void folderFetchAnsweredLateTouchesNothingOfTheFolderChosenAfterIt()
    {
        QTemporaryDir dir;
        const QString stalled = dir.filePath(QStringLiteral("stalled"));
        const QString chosen = dir.filePath(QStringLiteral("chosen"));
        QVERIFY(QDir().mkpath(stalled) && QDir().mkpath(chosen));
        Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
        const QString work = dir.filePath(QStringLiteral("work"));
        FolderCloudDatabase db(defaults, work);
        // One record that two computers left in the two folders, and one in the chosen folder that doesn't decode.
        const QString name = newName();
        const QString damagedName = newName();
        const QByteArray chosenAsset = "{\"folder\":\"chosen\"}";
        // The chosen folder first gets the zone, a record with a known tag and asset, and a record
        // file that doesn't decode.
        defaults.setString(FolderCloudDatabase::folderKey, chosen);
        await(db.saveZone(zone));
        const QString chosenTag = newName();
        const QString chosenCopy = putRecord(chosen, name, chosenTag, chosenAsset);
        const QByteArray good = FolderCloudDatabase::encodeRecord(
            {newName(),
             {QStringLiteral("Project"), damagedName, {{QStringLiteral("brand"), QStringLiteral("Acme")}}},
             {}});
        QByteArray damaged = good;
        damaged[0] = 'x';
        const QString damagedPath =
            writeFile(chosen + QStringLiteral("/Corvane/records/") + damagedName + QStringLiteral(".json"), damaged);

        // Then the stalled folder gets its own version of the same record name, and a token from a
        // full fetch there.
        defaults.setString(FolderCloudDatabase::folderKey, stalled);
        await(db.saveZone(zone));
        putRecord(stalled, name, newName(), "{\"folder\":\"stalled\"}");
        const QByteArray stalledToken = await(db.recordZoneChanges(zone, std::nullopt)).changeToken;
        // Its next fetch has a new version to give: files to write and tags to keep.
        putRecord(stalled, name, newName(), "{\"folder\":\"stalled, later\"}");
        // HeldFolderThread blocks the stalled folder's request thread with a request of its own,
        // so the late fetch below waits behind it.
        HeldFolderThread held(stalled);
        QTRY_VERIFY(held.holding());
        // This fetch is sent while the stalled folder is still the one set, so it belongs to that
        // folder even though the setting changes next.
        auto late = db.recordZoneChanges(zone, stalledToken);

        defaults.setString(FolderCloudDatabase::folderKey, chosen);
        // A full fetch from the chosen folder, answered while the stalled fetch still waits.
        const CloudChanges fresh = await(db.recordZoneChanges(zone, std::nullopt));
        // The expected list orders the two random names with min and max, as the feed gives the
        // chosen folder's two records in name order.
        QCOMPARE(namesOf(fresh.modified), (QStringList{std::min(name, damagedName), std::max(name, damagedName)}));
        const CloudFetched fetched = fresh.modified.at(namesOf(fresh.modified).indexOf(name));
        QCOMPARE(assetOf(fetched), chosenAsset);
        // The path of the downloaded asset, which the late answer must leave alone.
        const QString given = fetched.record->asset(QStringLiteral("data"))->fileURL;

        held.letGo();
        QTRY_VERIFY(late.isReady());
        const CloudChanges answered = await(std::move(late));
        // The late fetch still answers, from its own token, with the stalled folder's newer
        // version only.
        QCOMPARE(namesOf(answered.modified), QStringList{name});
        QCOMPARE(assetOf(answered.modified.at(0)), QByteArray("{\"folder\":\"stalled, later\"}"));

        // The file the chosen folder's fetch gave still holds that folder's copy.
        QCOMPARE(readAll(given), chosenAsset);

        // The tags kept for the next start still know the chosen folder's record: written anew
        // in place, so that it is the same file to the folder, it is not read after a restart.
        QVERIFY(overwriteInPlace(
            chosenCopy,
            FolderCloudDatabase::encodeRecord(
                {newName(), {QStringLiteral("Project"), name, {}}, {{QStringLiteral("data"), chosenAsset}}})));
        {
            // A new instance over the same work directory starts from the tags kept on disk. From
            // the token only the damaged record comes, so the chosen copy rewritten in place was
            // remembered as unchanged.
            FolderCloudDatabase restarted(defaults, work);
            const CloudChanges next = await(restarted.recordZoneChanges(zone, fresh.changeToken));
            QCOMPARE(namesOf(next.modified), QStringList{damagedName});
        }

        // The record that didn't decode is still known as such: mended in place, it is the same
        // file to the folder, and given as unreadable again without being read.
        QVERIFY(overwriteInPlace(damagedPath, good));
        // The first instance still knows the damaged file's failure after the late answer came in.
        const CloudChanges next = await(db.recordZoneChanges(zone, fresh.changeToken));
        QCOMPARE(namesOf(next.modified), QStringList{damagedName});
        QVERIFY(!next.modified.at(0).record);
        QCOMPARE(next.modified.at(0).error->description(),
                 QStringLiteral("A record in the cloud folder couldn't be read."));
    }

    // The tags an earlier version kept of the record files it read, in one list for every
    // folder, still spare reading an unchanged file after the update; a list that can't be read
    // spares nothing and stops nothing.
    void folderTagsKeptByAnEarlierVersionStillCount_data()
    {
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<bool>("spared");
        // An empty value here means the test builds the list itself, in the earlier version's
        // format, from the file's current identity.
        QTest::newRow("readable") << QByteArray() << true;
        // Cut off in the middle of an object, so the list can't be parsed.
        QTest::newRow("not JSON") << QByteArray("{\"format\":1,\"files\":") << false;
        // Parses as JSON, but with a format number other than 1.
        QTest::newRow("another format") << QByteArray("{\"format\":2,\"files\":{}}") << false;
    }
    void folderTagsKeptByAnEarlierVersionStillCount()
    {
        QFETCH(QByteArray, kept);
        QFETCH(bool, spared);
        QTemporaryDir dir;
        const QString cloud = dir.filePath(QStringLiteral("cloud"));
        QVERIFY(QDir().mkpath(cloud));
        Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
        defaults.setString(FolderCloudDatabase::folderKey, cloud);
        const QString name = newName();
        const QString tag = newName();
        QByteArray token;
        {
            // A device with another work directory sets up the zone and reads the record, so the
            // token comes from a fetch that already saw it.
            FolderCloudDatabase elsewhere(defaults, dir.filePath(QStringLiteral("elsewhere")));
            await(elsewhere.saveZone(zone));
            putRecord(cloud, name, tag, "{}");
            token = await(elsewhere.recordZoneChanges(zone, std::nullopt)).changeToken;
        }
        const QString path = cloud + QStringLiteral("/Corvane/records/") + name + QStringLiteral(".json");
        // Written anew in place: only what was kept of the file tells it hasn't changed.
        QVERIFY(overwriteInPlace(
            path,
            FolderCloudDatabase::encodeRecord(
                {newName(), {QStringLiteral("Project"), name, {}}, {{QStringLiteral("data"), "{}"}}})));
        // The identity after the rewrite: the same device, inode, modification time and size as
        // before.
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        if (kept.isEmpty()) {
            // Each entry lists the device, the inode, the modification time in nanoseconds, the
            // size and the tag; for example, 10 seconds and 5 nanoseconds give "10000000005".
            // Entries are keyed by the cleaned path of the file.
            const QJsonArray identity{QString::number(st.st_dev), QString::number(st.st_ino),
                                      QString::number(qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec),
                                      QString::number(st.st_size), tag};
            kept = QJsonDocument(QJsonObject{{QStringLiteral("format"), 1},
                                             {QStringLiteral("files"), QJsonObject{{QDir::cleanPath(path), identity}}}})
                       .toJson(QJsonDocument::Compact);
        }
        const QString work = dir.filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(work));
        // Placed in the work directory before the database is created there.
        writeFile(QDir(work).filePath(QStringLiteral("seen-records.json")), kept);

        FolderCloudDatabase db(defaults, work);
        const CloudChanges c = await(db.recordZoneChanges(zone, token));
        // With a readable list, the rewritten file counts as unchanged and nothing comes. With an
        // unreadable one, the file is read and its record arrives, and the fetch still succeeds.
        QCOMPARE(namesOf(c.modified), spared ? QStringList() : QStringList{name});
    }

    void folderDeletionMarkerBeatsOnlyTheVersionItNames()
    {
        Cloud cloud(true);
        auto a = cloud.device();
        auto b = cloud.device();
        await(a->saveZone(zone));
        const QString name = newName();
        const QString asset = writeFile(cloud.scratch(QStringLiteral("up.json")), "{}");
        const QString path = cloud.cloudFolder() + QStringLiteral("/Corvane/records/") + name + QStringLiteral(".json");
        modify(*a, {projectRecord(name, asset, {})});
        // b has seen the record, so this token comes from a fetch that already holds it.
        const QByteArray token = await(b->recordZoneChanges(zone, std::nullopt)).changeToken;
        // The bytes of the version the marker will name, to be put back after the deletion.
        const QByteArray version = readAll(path);

        // A pass stopped after the marker but before the removal, or a sync
        // service that brings the old file back: still deleted.
        modify(*a, {}, {name});
        writeFile(path, version);
        // Even with the old file back in place, b's feed gives the record as deleted and not as
        // modified.
        CloudChanges c = await(b->recordZoneChanges(zone, token));
        QVERIFY(c.modified.isEmpty());
        QCOMPARE(c.deleted, QStringList{name});
        // Deleting again finds nothing, and the restored file no longer exists.
        QCOMPARE(modify(*a, {}, {name}).deleted[0].error->code(), CloudError::Code::UnknownItem);
        QVERIFY(!QFile::exists(path));

        // A device that never saw the record learns of its deletion on a full fetch.
        QCOMPARE(await(cloud.device()->recordZoneChanges(zone, std::nullopt)).deleted, QStringList{name});

        // A version written after the marker lives, whichever of the two files arrives last.
        modify(*b, {projectRecord(name, asset, {})});
        // From a full fetch, a gets the new version and no deletion: the marker only beats the
        // version it names.
        c = await(a->recordZoneChanges(zone, std::nullopt));
        QCOMPARE(c.modified.size(), 1);
        QVERIFY(c.deleted.isEmpty());
    }

    // Whatever a save writes, a fetch decodes the same: written by hand from the same encoding, a
    // record file is fetched as that record.
    void folderRecordFileReadsAsSavesWriteIt()
    {
        Cloud cloud(true);
        auto a = cloud.device();
        await(a->saveZone(zone));
        const QString saved = newName();
        const QString asset = writeFile(cloud.scratch(QStringLiteral("up.json")), "{\"v\":1}");
        modify(*a, {projectRecord(saved, asset, QStringLiteral("Acme"))});
        const QString records = cloud.cloudFolder() + QStringLiteral("/Corvane/records/");
        // decodeRecord is given the expected record name together with the file's bytes.
        const auto file = FolderCloudDatabase::decodeRecord(readAll(records + saved + QStringLiteral(".json")), saved);
        QVERIFY(file);
        QCOMPARE(file->record.recordType, QStringLiteral("Project"));
        QCOMPARE(file->record.text(QStringLiteral("brand")), std::optional(QStringLiteral("Acme")));
        QCOMPARE(file->record.date(QStringLiteral("editedAt")), std::optional(QDateTime::fromSecsSinceEpoch(1790812800, Qt::UTC)));
        // Assets decode to their raw bytes, here the bytes of the uploaded file.
        QCOMPARE(file->assets, (QMap<QString, QByteArray>{{QStringLiteral("data"), "{\"v\":1}"}}));
        // A save always gives its file a tag, which is what a deletion marker names.
        QVERIFY(!file->tag.isEmpty());

        const QString written = newName();
        const FolderCloudDatabase::RecordFile byHand{QStringLiteral("a-tag"),
                                                     {QStringLiteral("Marker"), written, {{QStringLiteral("note"), QStringLiteral("ë")}}},
                                                     {{QStringLiteral("data"), QByteArray("\0\xff", 2)}}};
        writeFile(records + written + QStringLiteral(".json"), FolderCloudDatabase::encodeRecord(byHand));
        const CloudChanges c = await(a->recordZoneChanges(zone, std::nullopt));
        QCOMPARE(c.modified.size(), 2);
        // The test assumes no order between the two records in the feed.
        const CloudFetched &fetched = c.modified[0].recordName == written ? c.modified[0] : c.modified[1];
        QVERIFY(fetched.record);
        QCOMPARE(fetched.record->recordType, QStringLiteral("Marker"));
        QCOMPARE(fetched.record->text(QStringLiteral("note")), std::optional(QStringLiteral("ë")));
        // The binary asset comes back through a downloaded file byte for byte.
        QCOMPARE(assetOf(fetched), QByteArray("\0\xff", 2));
    }

    // A record file that another machine or a damaged copy left is fetched as it decodes in memory:
    // as that record, its assets as files of the same bytes, or as an unreadable record when the
    // decoder takes it for none.
    void folderRecordFileIsFetchedAsItDecodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decodes");
        const QByteArray name = "0F8FAD5B-D9CB-469F-A165-70867728950E";
        // Builds a record file around the given fields; `rest` replaces the format and tag
        // members, so that rows can vary them.
        const auto file = [&](const QByteArray &fields, const QByteArray &rest = "\"format\":1,\"tag\":\"t\"") {
            return "{" + rest + ",\"recordName\":\"" + name + "\",\"fields\":{" + fields + "}}";
        };
        // One field of each kind: a text, a date and a base64 asset.
        QTest::newRow("every kind of field")
            << file("\"a\":{\"text\":\"x\"},\"b\":{\"date\":\"2026-10-01T00:00:00Z\"},\"c\":{\"asset\":\"eyJ2IjoxfQ==\"}") << true;
        QTest::newRow("no fields") << file("") << true;
        // JSON escapes for a null character, a surrogate pair and a quote, plus an empty field
        // name and an empty asset, must all decode.
        QTest::newRow("escapes, an empty name and an empty asset")
            << file("\"\":{\"text\":\"a\\u0000b\\ud83d\\ude00\\\"\"},\"c\":{\"asset\":\"\"}") << true;
        QTest::newRow("a date with an offset") << file("\"b\":{\"date\":\"2026-10-01T02:00:00+02:00\"}") << true;
        // A field named twice still decodes. The fetch must then hold the same value that
        // decodeRecord picked.
        QTest::newRow("a field named twice") << file("\"a\":{\"text\":\"x\"},\"a\":{\"date\":\"2026-10-01T00:00:00Z\"}")
                                             << true;
        QTest::newRow("not JSON") << QByteArray("record") << false;
        // chopped(3) removes the three closing braces, so the JSON is left incomplete.
        QTest::newRow("cut off") << file("\"a\":{\"text\":\"x\"}").chopped(3) << false;
        QTest::newRow("a later format") << file("", "\"format\":2,\"tag\":\"t\"") << false;
        QTest::newRow("no tag") << file("", "\"format\":1") << false;
        // The name inside the file must match the expected name that the decoder is given.
        QTest::newRow("another record's name") << QByteArray(file("")).replace(name, "7C9E6679-7425-40DE-944B-E07FC1F90AE7")
                                               << false;
        // Each field must hold exactly one value.
        QTest::newRow("two values in a field") << file("\"a\":{\"text\":\"x\",\"date\":\"2026-10-01T00:00:00Z\"}") << false;
        QTest::newRow("a date that is none") << file("\"a\":{\"date\":\"the first of October\"}") << false;
        QTest::newRow("an asset not in base64") << file("\"a\":{\"asset\":\"ey!J\"}") << false;
        QTest::newRow("a value of no kind") << file("\"a\":{\"number\":1}") << false;
    }

    void folderRecordFileIsFetchedAsItDecodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decodes);
        const QString name = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
        // The test's own decode is the reference: the fetch must give the same record or, when the
        // decode fails, the same refusal.
        const auto file = FolderCloudDatabase::decodeRecord(bytes, name);
        QCOMPARE(file.has_value(), decodes);

        Cloud cloud(true);
        auto a = cloud.device();
        await(a->saveZone(zone));
        writeFile(cloud.cloudFolder() + QStringLiteral("/Corvane/records/") + name + QStringLiteral(".json"), bytes);
        const CloudChanges c = await(a->recordZoneChanges(zone, std::nullopt));
        QCOMPARE(c.modified.size(), 1);
        QCOMPARE(c.modified[0].recordName, name);
        const std::optional<CloudRecord> &fetched = c.modified[0].record;
        QCOMPARE(fetched.has_value(), decodes);
        if (!file) {
            // A refused file comes as a record with no data and a fixed error text.
            QCOMPARE(c.modified[0].error->description(), QStringLiteral("A record in the cloud folder couldn't be read."));
            return;
        }
        QCOMPARE(fetched->recordType, file->record.recordType);
        QCOMPARE(fetched->recordName, name);
        // Assets come back as fields that point at files, so the fetched record has the plain
        // fields plus one field per asset.
        QCOMPARE(fetched->fields.size(), file->record.fields.size() + file->assets.size());
        for (auto it = fetched->fields.cbegin(); it != fetched->fields.cend(); ++it) {
            if (const auto *asset = std::get_if<CloudAsset>(&*it))
                QCOMPARE(readAll(asset->fileURL), file->assets.value(it.key()));
            else
                QCOMPARE(*it, file->record.fields.value(it.key()));
        }

        // Written as a save writes it, the record decodes the same again.
        const auto again = FolderCloudDatabase::decodeRecord(FolderCloudDatabase::encodeRecord(*file), name);
        // Encoding and decoding again keeps the tag, the fields and the asset bytes unchanged.
        QVERIFY(again);
        QCOMPARE(again->tag, file->tag);
        QCOMPARE(again->record.fields, file->record.fields);
        QCOMPARE(again->assets, file->assets);
    }

    // Another machine or the sync service may leave a link anywhere in the shared folder. Saves,
    // deletions and the zone's setup replace a linked file rather than write where it leads, and
    // refuse a linked folder; nothing outside the folder changes.
    void folderWritesNeverFollowALink_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("folderLink");
        // `<NAME>` is replaced by the saved record's name before the link is made.
        QTest::newRow("a record file") << QStringLiteral("records/<NAME>.json") << QStringLiteral("save") << false;
        QTest::newRow("a deletion marker")
            << QStringLiteral("deleted/<NAME>.json") << QStringLiteral("delete") << false;
        QTest::newRow("the zone's identity") << QStringLiteral("zone.json") << QStringLiteral("set up") << false;
        QTest::newRow("the records folder") << QStringLiteral("records") << QStringLiteral("save") << true;
        QTest::newRow("the markers folder") << QStringLiteral("deleted") << QStringLiteral("delete") << true;
        // An empty entry makes the zone folder itself the link.
        QTest::newRow("the zone folder") << QString() << QStringLiteral("set up") << true;
    }
    void folderWritesNeverFollowALink()
    {
        QFETCH(QString, entry);
        QFETCH(QString, request);
        QFETCH(bool, folderLink);
        Cloud cloud(true);
        auto a = cloud.device();
        await(a->saveZone(zone));
        const QString name = newName();
        const QString asset = writeFile(cloud.scratch(QStringLiteral("up.json")), "{}");
        modify(*a, {projectRecord(name, asset, {})});
        const QString outside = cloud.scratch(QStringLiteral("outside"));
        QDir().mkpath(outside);
        const QString victim = writeFile(outside + QStringLiteral("/victim"), "keep");
        const QString zoneDir = cloud.cloudFolder() + QStringLiteral("/Corvane");
        const QString link =
            entry.isEmpty() ? zoneDir : zoneDir + u'/' + QString(entry).replace(QStringLiteral("<NAME>"), name);
        // Clears whatever is at the entry, folder or file, so that the link can take its place.
        QDir(link).removeRecursively();
        QFile::remove(link);
        // Entries that are files link to the victim file outside the cloud folder; entries that
        // are folders link to the outside folder.
        QVERIFY(QFile::link(folderLink ? outside : victim, link));

        Failure failure;
        if (request == QStringLiteral("set up")) {
            failure = outcome(a->saveZone(zone));
        } else {
            const QList<CloudRecord> saving{projectRecord(name, asset, {})};
            const QStringList deleting{name};
            const bool save = request == QStringLiteral("save");
            const auto done =
                outcome(a->modifyRecords(zone, save ? saving : QList<CloudRecord>(), save ? QStringList() : deleting));
            failure = done;
            // Either the whole request fails or its one record succeeds. With a file link it must
            // be the record's success, which the empty failure below confirms.
            QVERIFY(done.error || !(save ? done.value->saved : done.value->deleted)[0].error);
        }

        // Nothing new appeared outside and the victim kept its bytes, however the request ended.
        QCOMPARE(filesUnder(outside), QStringList{QStringLiteral("victim")});
        QCOMPARE(readAll(victim), QByteArray("keep"));
        if (folderLink) {
            const QString shown = entry.isEmpty() ? QStringLiteral("Corvane") : QStringLiteral("Corvane/") + entry;
            // The error names the linked path relative to the sync folder.
            QCOMPARE(failure.description(),
                     shown
                         + QStringLiteral(" in the sync folder is a link, so nothing is read or written through it."));
            // A linked folder blocks fetches too, not only writes.
            QVERIFY(outcome(a->recordZoneChanges(zone, std::nullopt)).error);
        } else {
            QCOMPARE(failure.description(), QString());
            // The link was replaced by a regular file inside the cloud folder.
            QVERIFY(QFileInfo(link).isFile() && !QFileInfo(link).isSymLink());
        }
    }

    // A record file or a marker is read only when it is a plain file of a size a project can have:
    // a link (to a file outside, to a device), a named pipe, a folder or a file past 1 GiB is
    // refused without being read. A refused record is an error of its own that says why; a refused
    // marker deletes nothing; the other records come as they are.
    void folderReadsOnlyPlainFilesOfAProjectsSize_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // The same reason is given for a link to a file and a link to a device.
        const QString link = QStringLiteral("is a link, so it wasn't read.");
        QTest::newRow("a record linked to one outside")
            << QStringLiteral("records") << QStringLiteral("record") << link;
        QTest::newRow("a record linked to a device") << QStringLiteral("records") << QStringLiteral("device") << link;
        QTest::newRow("a named pipe") << QStringLiteral("records") << QStringLiteral("pipe")
                                      << QStringLiteral("isn't a regular file, so it wasn't read.");
        QTest::newRow("a folder") << QStringLiteral("records") << QStringLiteral("folder")
                                  << QStringLiteral("isn't a regular file, so it wasn't read.");
        QTest::newRow("a file past 1 GiB")
            << QStringLiteral("records") << QStringLiteral("huge")
            << QStringLiteral("is larger than 1 GiB, more than any project holds, so it wasn't read.");
        // An empty reason means no error is expected; a refused marker also deletes nothing.
        QTest::newRow("a marker linked to one outside")
            << QStringLiteral("deleted") << QStringLiteral("marker") << QString();
    }
    void folderReadsOnlyPlainFilesOfAProjectsSize()
    {
        QFETCH(QString, folder);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        Cloud cloud(true);
        auto a = cloud.device();
        await(a->saveZone(zone));
        const QString kept = newName();
        const QString asset = writeFile(cloud.scratch(QStringLiteral("up.json")), "{}");
        modify(*a, {projectRecord(kept, asset, {})});
        const QString zoneDir = cloud.cloudFolder() + QStringLiteral("/Corvane/");
        const auto keptFile = FolderCloudDatabase::decodeRecord(
            readAll(zoneDir + QStringLiteral("records/") + kept + QStringLiteral(".json")), kept);
        QVERIFY(keptFile);

        // The refused entry would read as a record of its own name, or as the marker of the kept one.
        const QString name = folder == QStringLiteral("records") ? newName() : kept;
        const QString path = zoneDir + folder + u'/' + name + QStringLiteral(".json");
        FolderCloudDatabase::RecordFile other = *keptFile;
        other.record.recordName = name;
        // A marker naming the kept record and its current tag, which would delete the record if it
        // were read.
        const QByteArray marker =
            "{\"format\":1,\"recordName\":\"" + kept.toUtf8() + "\",\"tag\":\"" + keptFile->tag.toUtf8() + "\"}";
        if (kind == QStringLiteral("record"))
            QVERIFY(QFile::link(
                writeFile(cloud.scratch(QStringLiteral("outside.json")), FolderCloudDatabase::encodeRecord(other)),
                path));
        else if (kind == QStringLiteral("marker"))
            QVERIFY(QFile::link(writeFile(cloud.scratch(QStringLiteral("outside.json")), marker), path));
        else if (kind == QStringLiteral("device"))
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
        else if (kind == QStringLiteral("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QStringLiteral("folder"))
            QVERIFY(QDir().mkpath(path));
        else {
            // Sparse: it takes no room on the disk.
            QFile huge(writeFile(path, FolderCloudDatabase::encodeRecord(other)));
            // One byte past coding::largestFile, the smallest size that is refused.
            QVERIFY(huge.resize(coding::largestFile + 1));
        }

        // A fresh device, so no earlier read or kept tag decides what is read.
        const CloudChanges c = await(cloud.device()->recordZoneChanges(zone, std::nullopt));
        QVERIFY(c.deleted.isEmpty());
        QStringList errors;
        bool keptCame = false;
        for (const CloudFetched &f : c.modified) {
            // The kept record must still arrive decoded, whatever was refused beside it.
            keptCame = keptCame || (f.recordName == kept && f.record);
            if (f.error)
                errors.append(f.recordName + QStringLiteral(": ") + f.error->description());
        }
        QVERIFY(keptCame);
        // An error reads, for example, "X: Corvane/records/X.json in the sync folder is a link, so
        // it wasn't read."
        const QStringList expected{name + QStringLiteral(": Corvane/records/") + name
                                   + QStringLiteral(".json in the sync folder ") + reason};
        // For the marker row no record error is expected, and the deletions were already checked
        // to be empty.
        QCOMPARE(errors, reason.isEmpty() ? QStringList() : expected);
    }

    void folderMadeAnewExpiresOldTokens()
    {
        Cloud cloud(true);
        auto a = cloud.device();
        await(a->saveZone(zone));
        const QByteArray token = await(a->recordZoneChanges(zone, std::nullopt)).changeToken;
        // Removing the zone folder and saving the zone again makes a new zone, and a token from
        // the old one is then reported as expired.
        QVERIFY(QDir(cloud.cloudFolder() + QStringLiteral("/Corvane")).removeRecursively());
        await(a->saveZone(zone));
        QCOMPARE(cloudError(a->recordZoneChanges(zone, token))->code(), CloudError::Code::ChangeTokenExpired);
    }

    void folderDownloadsArePrivate()
    {
        Cloud cloud(true);
        auto a = cloud.device();
        await(a->saveZone(zone));
        const QString asset = writeFile(cloud.scratch(QStringLiteral("up.json")), "{}");
        modify(*a, {projectRecord(newName(), asset, {})});
        const CloudChanges c = await(a->recordZoneChanges(zone, std::nullopt));
        const QString file = c.modified[0].record->asset(QStringLiteral("data"))->fileURL;
        // The downloaded asset file can be read by its owner only.
        QCOMPARE(modeOf(file), 0600u);
        // The folder holding the downloads is closed to other users as well.
        QCOMPARE(modeOf(QFileInfo(file).absolutePath()), 0700u);
    }

    void memoryFeedComesInPages()
    {
        MemoryCloudServer server;
        // Two changes per page. The five puts and one removal come in three pages, and the removed
        // name comes only as a deletion.
        server.setPageSize(2);
        auto a = server.device();
        await(a->saveZone(zone));
        QStringList names;
        for (int i = 0; i < 5; ++i) {
            names.append(newName());
            server.put(zone, names.last(), QByteArray("{}"));
        }
        server.remove(zone, names[0]);
        QStringList modified, deleted;
        std::optional<QByteArray> token;
        int pages = 0;
        // Follows moreComing, passing each page's token to the next request.
        for (bool more = true; more; ++pages) {
            const CloudChanges c = await(a->recordZoneChanges(zone, token));
            for (const auto &f : c.modified)
                modified.append(f.recordName);
            deleted += c.deleted;
            token = c.changeToken;
            more = c.moreComing;
        }
        QCOMPARE(pages, 3);
        // Every name but the removed first one comes as a modification, in the order it was put.
        QCOMPARE(modified, names.mid(1));
        QCOMPARE(deleted, QStringList{names[0]});

        // After expireTokens, the last token must fail as expired.
        server.expireTokens();
        QCOMPARE(cloudError(a->recordZoneChanges(zone, token))->code(), CloudError::Code::ChangeTokenExpired);
    }

    void memoryFailuresAreInjected()
    {
        MemoryCloudServer server;
        auto a = server.device();
        await(a->saveZone(zone));
        const QString broken = newName(), fine = newName(), lost = newName();
        server.put(zone, broken, QByteArray("{}"));
        server.put(zone, lost, QByteArray("{}"));
        // The fetch of `broken` fails on its own, and `lost` arrives with an asset path whose file
        // is gone. The save of `fine` fails with the given message, and only the next account
        // status request fails.
        server.failFetch(broken, CloudError(CloudError::Code::Other));
        server.dropAssetFiles(lost);
        server.failSave(fine, CloudError(CloudError::Code::Other, QStringLiteral("Quota exceeded.")));
        server.failNext(MemoryCloudServer::Request::AccountStatus, CloudError(CloudError::Code::Other));

        QVERIFY(cloudError(a->accountStatus()));
        // failNext affects a single request, so the second status check succeeds and both are
        // counted.
        QCOMPARE(await(a->accountStatus()), CloudAccountStatus::Available);
        const CloudChanges c = await(a->recordZoneChanges(zone, std::nullopt));
        QCOMPARE(c.modified.size(), 2);
        QVERIFY(c.modified[0].error);
        // The record of `lost` still comes, but the file its asset points at doesn't exist.
        QVERIFY(!QFile::exists(c.modified[1].record->asset(QStringLiteral("data"))->fileURL));
        QTemporaryDir dir;
        const CloudModifyResults r = modify(*a, {projectRecord(fine, writeFile(dir.filePath(QStringLiteral("a")), "{}"), {})});
        QCOMPARE(r.saved[0].error->description(), QStringLiteral("Quota exceeded."));
        QCOMPARE(server.requestCount(MemoryCloudServer::Request::AccountStatus), 2);
    }
};

// Builds the application object before the test object, then hands the command line to
// QTest::qExec.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestCloudDatabase test;
    return QTest::qExec(&test, argc, argv);
}
#include "TestCloudDatabase.moc"
