#include "common/Await.h"
#include "common/Fixtures.h"
#include "model/CloudSync.h"
#include "model/CloudTesting.h"
#include "model/FolderCloudDatabase.h"
#include "model/MemoryCloudServer.h"
#include "model/Store.h"
#include "base/Coroutines.h"
#include "base/Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorotimer.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace corvane;
using namespace std::chrono_literals;
using Request = MemoryCloudServer::Request;

namespace {
const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1790812800, Qt::UTC);

QUuid uuid(int n) { return *text::parseUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QChar(u'0'))); }

// The records below have fixed identities, so that two machines' copies are one record.

Answer answer(const QUuid &prompt, bool read)
{
    Answer a = testing::answer(prompt, QStringLiteral("Acme is good."));
    if (read)
        a.sentiment = QStringLiteral("positive");
    return a;
}

Run run(int id, qint64 minutes, QList<Answer> answers = {})
{
    Run r = testing::run(t0.addSecs(minutes * 60), std::move(answers));
    r.id = uuid(id);
    return r;
}

Prompt prompt(int id, const QString &text)
{
    Prompt p = testing::prompt(text);
    p.id = uuid(id);
    return p;
}

Project project()
{
    Project p = testing::brand(QStringLiteral("Acme"));
    p.id = uuid(1);
    p.createdAt = t0;
    p.editedAt = t0;
    p.prompts = {prompt(100, QStringLiteral("best crm")), prompt(101, QStringLiteral("cheap crm"))};
    return p;
}

QList<QUuid> runIds(const Project &p)
{
    QList<QUuid> ids;
    for (const Run &r : p.runs)
        ids.append(r.id);
    return ids;
}

const QString zone = CloudSync::zoneName;
QString nameOf(const Project &p) { return text::formatUuid(p.id); }

unsigned modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

// One machine: its own settings, projects file and cloud sync on a shared server.
struct Device {
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    Store store{dir.filePath(QStringLiteral("projects.json"))};
    std::unique_ptr<CloudSync> sync;

    // Passes run only when asked, unless a debounce is given.
    void start(MemoryCloudServer &server, std::chrono::milliseconds debounce = 1h)
    {
        sync = std::make_unique<CloudSync>(store, server.device(), defaults);
        sync->setDebounce(debounce);
        sync->setTemporaryFolder(uploads());
    }
    QString uploads() const { return dir.filePath(QStringLiteral("upload")); }
    void pass() { QCoro::waitFor(sync->sync()); }
    Project add(const QString &brand)
    {
        Project p;
        p.name = brand;
        p.brand = brand;
        return store.add(p);
    }
    void addCompetitor(const QUuid &id, const QString &name)
    {
        store.update(id, [&](Project &p) { p.competitors.append(name); });
    }
    CloudSync::State::Kind kind() const { return sync->state().kind(); }
};

// Two machines on one server that both hold the project "Acme".
struct SyncedPair {
    MemoryCloudServer server;
    Device a, b;
    Project acme;

    SyncedPair()
    {
        a.start(server);
        b.start(server);
        acme = a.add(QStringLiteral("Acme"));
        a.pass();
        b.pass();
    }
};

QSet<QUuid> ids(std::initializer_list<QUuid> list) { return QSet<QUuid>(list); }

// A database whose account query ends with something that is no error type at all.
class ThrowingDatabase : public CloudDatabase {
public:
    int asked = 0;

    QCoro::Task<CloudAccountStatus> accountStatus() override
    {
        ++asked;
        throw 42;
        co_return CloudAccountStatus::Available;
    }
    QCoro::Task<void> saveZone(QString) override { co_return; }
    QCoro::Task<CloudChanges> recordZoneChanges(QString, std::optional<QByteArray>) override { co_return {}; }
    QCoro::Task<CloudModifyResults> modifyRecords(QString, QList<CloudRecord>, QStringList) override { co_return {}; }
};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Stores a value that the setters never write (a list of mixed elements), as
// a damaged or hand-edited settings file may hold it.
bool writeRawSetting(Defaults &defaults, const QString &key, const QJsonValue &value)
{
    QFile file(defaults.filePath());
    QJsonObject all;
    if (file.open(QIODevice::ReadOnly))
        all = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    all.insert(key, value);
    const bool written = writeFile(defaults.filePath(), QJsonDocument(all).toJson());
    defaults.reload();
    return written;
}

// A sync through a real folder whose first write is held, as a stalled network
// mount would hold it, and let go at the latest when the fixture goes.
struct StalledFolder {
    QTemporaryDir dir;
    QString cloud = dir.filePath(QStringLiteral("cloud"));
    Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    Store store{dir.filePath(QStringLiteral("projects.json"))};
    std::shared_ptr<FolderCloudDatabase> db;
    std::shared_ptr<testing::HeldFolder> folder;
    std::unique_ptr<CloudSync> sync;

    StalledFolder()
    {
        QDir().mkpath(cloud);
        defaults.setString(FolderCloudDatabase::folderKey, cloud);
        db = std::make_shared<FolderCloudDatabase>(defaults, dir.filePath(QStringLiteral("work")));
        folder = testing::holdFirstWrite(*db);
        sync = std::make_unique<CloudSync>(store, db, defaults);
        sync->setDebounce(1h);
        sync->setUnansweredAfter(10ms);
        sync->setTemporaryFolder(dir.filePath(QStringLiteral("upload")));
    }
    ~StalledFolder() { folder->letGo.release(); }
};

// The folder database as a pass uses it, where one request to the folder `stalled`, its fetch or
// its upload, waits behind a request held on that folder's thread, as a stalled network mount
// holds it. The same request to any other folder lets the held request go, and the stalled one is
// answered as late as a pass left behind can be: a fetch, after the other folder's fetch has been
// answered and before the next pass reads what it fetched; an upload, after the next pass has
// written the files of its own upload and before the other folder reads them.
class StallingDatabase : public CloudDatabase {
public:
    enum class Stalls { Fetch, Upload };

    StallingDatabase(std::shared_ptr<FolderCloudDatabase> db, Defaults &defaults, QString stalled,
                     Stalls stalls = Stalls::Fetch)
        : m_db(std::move(db)), m_defaults(defaults), m_stalled(std::move(stalled)), m_stalls(stalls)
    {
    }

    bool stalledRequestSent = false;
    bool stalledRequestAnswered = false;

    QCoro::Task<CloudAccountStatus> accountStatus() override { return m_db->accountStatus(); }
    QCoro::Task<void> saveZone(QString inZone) override { return m_db->saveZone(std::move(inZone)); }
    QCoro::Task<CloudModifyResults> modifyRecords(QString inZone, QList<CloudRecord> saving,
                                                  QStringList deleting) override
    {
        const bool stalls = m_stalls == Stalls::Upload && stalled();
        if (stalls)
            co_await untilHeld();
        else if (m_stalls == Stalls::Upload)
            co_await letGo();
        QCoro::Task<CloudModifyResults> upload =
            m_db->modifyRecords(std::move(inZone), std::move(saving), std::move(deleting));
        if (!stalls)
            co_return co_await std::move(upload);
        QCoro::Task<CloudModifyResults> answer = answered(std::move(upload));
        co_return co_await std::move(answer);
    }
    QCoro::Task<CloudChanges> recordZoneChanges(QString inZone, std::optional<QByteArray> token) override
    {
        const bool stalls = m_stalls == Stalls::Fetch && stalled();
        if (stalls)
            co_await untilHeld();
        QCoro::Task<CloudChanges> fetch = m_db->recordZoneChanges(std::move(inZone), std::move(token));
        if (stalls) {
            QCoro::Task<CloudChanges> answer = answered(std::move(fetch));
            co_return co_await std::move(answer);
        }
        CloudChanges changes = co_await std::move(fetch);
        if (m_stalls == Stalls::Fetch)
            co_await letGo();
        co_return changes;
    }

private:
    // Whether the request about to be sent goes to the stalled folder; if so, the folder's thread
    // is held from now on.
    bool stalled()
    {
        if (m_defaults.string(FolderCloudDatabase::folderKey) != m_stalled)
            return false;
        m_held = std::make_unique<testing::HeldFolderThread>(m_stalled);
        return true;
    }
    // The answer to the stalled request, just sent.
    template <typename T> QCoro::Task<T> answered(QCoro::Task<T> request)
    {
        stalledRequestSent = true;
        std::optional<T> answer;
        try {
            answer = co_await std::move(request);
        } catch (...) {
            stalledRequestAnswered = true;
            throw;
        }
        stalledRequestAnswered = true;
        co_return std::move(*answer);
    }

    // Each waits on the event loop, for 20 seconds at most.
    QCoro::Task<void> untilHeld()
    {
        for (int i = 0; i < 20000 && !m_held->holding(); ++i)
            co_await QCoro::sleepFor(1ms);
    }
    // Lets the stalled request go, if one is held, and waits for its answer.
    QCoro::Task<void> letGo()
    {
        if (!m_held)
            co_return;
        m_held->letGo();
        for (int i = 0; i < 20000 && !stalledRequestAnswered; ++i)
            co_await QCoro::sleepFor(1ms);
    }

    std::shared_ptr<FolderCloudDatabase> m_db;
    Defaults &m_defaults;
    QString m_stalled;
    Stalls m_stalls;
    std::unique_ptr<testing::HeldFolderThread> m_held;
};

// Leaves `project` in the sync folder `folder` as another computer's pass leaves it there.
bool putInFolder(const QString &folder, const Project &project)
{
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    defaults.setString(FolderCloudDatabase::folderKey, folder);
    FolderCloudDatabase other(defaults, dir.filePath(QStringLiteral("work")));
    QCoro::waitFor(other.saveZone(zone));
    const QString asset = dir.filePath(QStringLiteral("asset.json"));
    if (!writeFile(asset, coding::encode(project, false)))
        return false;
    const CloudModifyResults saved = QCoro::waitFor(other.modifyRecords(
        zone, {{CloudSync::recordType, nameOf(project), {{QStringLiteral("data"), CloudAsset{asset}}}}}, {}));
    return saved.saved.size() == 1 && !saved.saved.at(0).error;
}

// The copy of the project `id` that the sync folder `folder` holds.
std::optional<Project> copyInFolder(const QString &folder, const QUuid &id)
{
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    defaults.setString(FolderCloudDatabase::folderKey, folder);
    FolderCloudDatabase reader(defaults, dir.filePath(QStringLiteral("work")));
    const CloudChanges changes = QCoro::waitFor(reader.recordZoneChanges(zone, std::nullopt));
    for (const CloudFetched &f : changes.modified)
        if (f.recordName == text::formatUuid(id) && f.record && f.record->asset(QStringLiteral("data")))
            return coding::decodeProject(testing::readAll(f.record->asset(QStringLiteral("data"))->fileURL));
    return std::nullopt;
}

// Two folders, `stalled` chosen first, and a store holding Acme: where a pass is left behind by a
// switch to `chosen`.
struct FolderSwitch {
    QTemporaryDir dir;
    const QString stalled = dir.filePath(QStringLiteral("stalled"));
    const QString chosen = dir.filePath(QStringLiteral("chosen"));
    Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    Store store{dir.filePath(QStringLiteral("projects.json"))};
    const Project acme = store.add(project());
    const std::shared_ptr<FolderCloudDatabase> folders =
        std::make_shared<FolderCloudDatabase>(defaults, dir.filePath(QStringLiteral("work")));

    FolderSwitch()
    {
        QDir().mkpath(stalled);
        QDir().mkpath(chosen);
        defaults.setString(FolderCloudDatabase::folderKey, stalled);
    }
};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}
// A machine of its own: this test program run again as a child process with
// its own projects file and settings, syncing through a shared folder.
struct Machine {
    QString data;
    QString cloud;

    Machine(QString dataFolder, QString cloudFolder) : data(std::move(dataFolder)), cloud(std::move(cloudFolder))
    {
        QDir().mkpath(data);
        QDir().mkpath(cloud);
    }

    // Runs "add:<brand>[,<brand>…]", "edit:<brand>", "delete:<brand>" or "sync",
    // then one pass, at t0 plus `minutes`; `kill` ("<path part>:<n>") ends the
    // process at once after its n-th matching write into the shared folder.
    // Gives the exit code: 0 after a synced pass, 9 when killed.
    int run(const QString &action, qint64 minutes, const QString &kill = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVANE_CLOUD_ACTION"), action);
        env.insert(QStringLiteral("CORVANE_CLOUD_DATA"), data);
        env.insert(QStringLiteral("CORVANE_CLOUD_FOLDER"), cloud);
        env.insert(QStringLiteral("CORVANE_CLOUD_MINUTE"), QString::number(minutes));
        env.insert(QStringLiteral("CORVANE_CLOUD_KILL"), kill);
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        if (!child.waitForFinished(60000))
            return -1;
        return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    }

    // The projects file as the machine left it, sorted by brand.
    QList<Project> projects() const
    {
        QFile file(data + QStringLiteral("/projects.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<Project> list = coding::decodeProjects(file.readAll());
        std::sort(list.begin(), list.end(), [](const Project &x, const Project &y) { return x.brand < y.brand; });
        return list;
    }
    QStringList brands() const
    {
        QStringList out;
        for (const Project &p : projects())
            out.append(p.brand);
        return out;
    }
    Project project(const QString &brand) const
    {
        for (const Project &p : projects())
            if (p.brand == brand)
                return p;
        return {};
    }
};

int runMachine(const QString &action)
{
    const QString data = qEnvironmentVariable("CORVANE_CLOUD_DATA");
    ScopedMockClock clock(t0.addSecs(qEnvironmentVariableIntValue("CORVANE_CLOUD_MINUTE") * 60));
    QStandardPaths::setTestModeEnabled(true);
    Defaults defaults(data + QStringLiteral("/defaults.json"));
    defaults.setString(FolderCloudDatabase::folderKey, qEnvironmentVariable("CORVANE_CLOUD_FOLDER"));
    Store store(data + QStringLiteral("/projects.json"));
    auto db = std::make_shared<FolderCloudDatabase>(defaults, data + QStringLiteral("/work"));
    const QStringList kill = qEnvironmentVariable("CORVANE_CLOUD_KILL").split(u':');
    if (kill.size() == 2)
        db->setWriteObserver([pattern = kill[0], n = kill[1].toInt(), count = 0](const QString &path) mutable {
            if (path.contains(pattern) && ++count == n)
                ::_exit(9);
        });
    CloudSync sync(store, db, defaults);
    sync.setTemporaryFolder(data + QStringLiteral("/upload"));

    const QString verb = action.section(u':', 0, 0);
    const QString argument = action.section(u':', 1);
    QUuid id;
    for (const Project &p : store.projects())
        if (p.brand == argument)
            id = p.id;
    if (verb == QStringLiteral("add")) {
        for (const QString &brand : argument.split(u',')) {
            Project p;
            p.name = brand;
            p.brand = brand;
            store.add(p);
        }
    } else if (verb == QStringLiteral("edit")) {
        store.update(id, [](Project &p) { p.competitors.append(QStringLiteral("Rival")); });
    } else if (verb == QStringLiteral("delete")) {
        testing::await(store.deleteProject(id));
    }
    QCoro::waitFor(sync.sync());
    if (sync.state().kind() != CloudSync::State::Kind::Synced) {
        fprintf(stderr, "%s\n", qPrintable(sync.state().text()));
        return 2;
    }
    return 0;
}
} // namespace

class TestCloudSync : public QObject {
    Q_OBJECT
    ScopedMockClock m_clock;

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        m_clock.set(t0);
    }

    void equalCopiesMergeToEitherCopy()
    {
        Project p = project();
        p.runs = {run(10, 1, {answer(uuid(100), true)}), run(11, 2)};
        QCOMPARE(CloudSync::merge(p, p), p);
    }

    void newerSettingsAndBothCopiesRuns()
    {
        Project local = project();
        Project remote = project();
        local.editedAt = t0.addSecs(3600);
        local.competitors = {QStringLiteral("Globex")};
        local.runs = {run(10, 1)};
        remote.runs = {run(10, 1), run(12, 3), run(11, 2)};

        const Project merged = CloudSync::merge(local, remote);
        QCOMPARE(merged.competitors, QStringList{QStringLiteral("Globex")});
        QCOMPARE(merged.editedAt, local.editedAt);
        QCOMPARE(runIds(merged), (QList<QUuid>{uuid(10), uuid(11), uuid(12)}));
        QVERIFY(merged != remote);
        QCOMPARE(CloudSync::merge(remote, local), merged);
    }

    void sharedRunKeepsTheMoreReadVersion_data()
    {
        QTest::addColumn<int>("olderRead");
        QTest::addColumn<int>("newerRead");
        QTest::addColumn<bool>("olderWins");
        QTest::newRow("older read more") << 3 << 1 << true;
        QTest::newRow("equal counts") << 2 << 2 << false;
        QTest::newRow("newer read more") << 0 << 1 << false;
    }
    void sharedRunKeepsTheMoreReadVersion()
    {
        QFETCH(int, olderRead);
        QFETCH(int, newerRead);
        QFETCH(bool, olderWins);
        const auto version = [](int read, const QString &model) {
            QList<Answer> answers;
            for (int i = 0; i < 3; ++i)
                answers.append(answer(uuid(100), i < read));
            Run r = run(10, 1, answers);
            r.model = model;
            return r;
        };
        Project older = project();
        Project newer = project();
        newer.editedAt = t0.addSecs(60);
        older.runs = {version(olderRead, QStringLiteral("older"))};
        newer.runs = {version(newerRead, QStringLiteral("newer"))};
        const QString expected = olderWins ? QStringLiteral("older") : QStringLiteral("newer");
        for (const Project &merged : {CloudSync::merge(older, newer), CloudSync::merge(newer, older)}) {
            QCOMPARE(merged.runs.size(), 1);
            QCOMPARE(merged.runs[0].model, std::optional(expected));
        }
    }

    void readCountCountsSentimentOrNamedBrands()
    {
        Answer named = answer(uuid(100), false);
        named.brandsNamed = QStringList{};
        const Run r = run(10, 1, {answer(uuid(100), true), answer(uuid(100), false), named});
        QCOMPARE(CloudSync::readCount(r), 2);
    }

    void promptsOfKeptAnswersComeBackArchived()
    {
        Project older = project();
        Project newer = project();
        newer.editedAt = t0.addSecs(60);
        older.prompts.append(prompt(102, QStringLiteral("crm for agencies")));
        older.prompts.append(prompt(103, QStringLiteral("never asked")));
        older.prompts[1].text = QStringLiteral("old wording");
        newer.prompts = {prompt(101, QStringLiteral("cheap crm #price"))};
        newer.prompts[0].tags = QStringList{QStringLiteral("price")};
        older.runs = {run(10, 1, {answer(uuid(100), true), answer(uuid(102), false), answer(uuid(101), true)})};

        for (const Project &merged : {CloudSync::merge(older, newer), CloudSync::merge(newer, older)}) {
            QCOMPARE(merged.prompts.size(), 3);
            QCOMPARE(merged.prompts[0], newer.prompts[0]);
            QCOMPARE(merged.prompts[1].id, uuid(100));
            QCOMPARE(merged.prompts[1].text, QStringLiteral("best crm"));
            QVERIFY(merged.prompts[1].archived);
            QCOMPARE(merged.prompts[2].id, uuid(102));
            QVERIFY(merged.prompts[2].archived);
        }
    }

    void creationDateDecidesWithoutEdits()
    {
        Project a = project();
        Project b = project();
        a.editedAt.reset();
        b.editedAt.reset();
        a.name = QStringLiteral("A");
        b.name = QStringLiteral("B");
        b.createdAt = t0.addSecs(1);
        QCOMPARE(CloudSync::merge(a, b).name, QStringLiteral("B"));
        QCOMPARE(CloudSync::merge(b, a).name, QStringLiteral("B"));
        // Equal times with different settings: both machines pick the same
        // copy, whichever of them holds it, so neither keeps re-uploading.
        b.createdAt = t0;
        QCOMPARE(CloudSync::merge(a, b).name, CloudSync::merge(b, a).name);
        // Equal times with equal settings: the runs of both are kept.
        b.name = a.name;
        b.runs = {run(10, 1)};
        QCOMPARE(CloudSync::merge(a, b).runs.size(), 1);
        QCOMPARE(CloudSync::merge(a, b), CloudSync::merge(b, a));
    }

    void machinesThatEditedWithinOneSecondConverge()
    {
        Project a = project();
        Project b = project();
        a.editedAt = t0;
        b.editedAt = t0;
        a.competitors = {QStringLiteral("Globex")};
        b.competitors = {QStringLiteral("Initech")};
        // Each machine merges the other's upload into its own copy.
        const Project onA = CloudSync::merge(a, b);
        const Project onB = CloudSync::merge(b, a);
        QCOMPARE(onA, onB);
        // The next exchange changes nothing on either side.
        QCOMPARE(CloudSync::merge(onA, onB), onA);
    }

    void machinesThatReadOneCheckDifferentlyConverge()
    {
        // Both machines read the same check's answers (which is no edit) and
        // came to different sentiments: equal edit times, equal settings and
        // equal read counts. Whichever copy is local, one version wins.
        Project a = project();
        Project b = project();
        Answer positive = answer(uuid(100), true);
        Answer negative = positive;
        negative.sentiment = QStringLiteral("negative");
        a.runs = {run(10, 1, {positive})};
        b.runs = {run(10, 1, {negative})};
        const Project onA = CloudSync::merge(a, b);
        const Project onB = CloudSync::merge(b, a);
        QCOMPARE(onA, onB);
        QCOMPARE(CloudSync::merge(onA, onB), onA);
        // The winner is one of the two versions, not a mixture.
        QVERIFY(onA.runs == a.runs || onA.runs == b.runs);
    }

    // Equal edit times and settings, copies that share their first run and
    // part from the second on, one of them a run longer: whichever copy is
    // local, both machines keep the same versions and then agree.
    void equalTimesAgreeWhereTheRunsPartLater_data()
    {
        QTest::addColumn<bool>("longerIsRead");
        QTest::newRow("the longer copy read positive") << true;
        QTest::newRow("the longer copy read negative") << false;
    }
    void equalTimesAgreeWhereTheRunsPartLater()
    {
        QFETCH(bool, longerIsRead);
        Answer positive = answer(uuid(100), true);
        Answer negative = positive;
        negative.sentiment = QStringLiteral("negative");
        const Answer &longer = longerIsRead ? positive : negative;
        const Answer &shorter = longerIsRead ? negative : positive;
        Project a = project();
        Project b = project();
        a.runs = {run(10, 1, {positive}), run(11, 2, {shorter})};
        b.runs = {run(10, 1, {positive}), run(11, 2, {longer}), run(12, 3, {positive})};
        const Project onA = CloudSync::merge(a, b);
        const Project onB = CloudSync::merge(b, a);
        QCOMPARE(onA, onB);
        QCOMPARE(onA.runs.size(), 3);
        QCOMPARE(CloudSync::merge(onA, onB), onA);
        QCOMPARE(CloudSync::merge(onA, a), CloudSync::merge(a, onA));
    }

    void aCopyWithoutRunsTakesTheOthersRuns()
    {
        Project empty = project();
        Project full = project();
        empty.editedAt = t0.addSecs(60);
        full.runs = {run(11, 2), run(10, 1)};
        QCOMPARE(runIds(CloudSync::merge(empty, full)), (QList<QUuid>{uuid(10), uuid(11)}));
        QCOMPARE(runIds(CloudSync::merge(full, empty)), (QList<QUuid>{uuid(10), uuid(11)}));
    }

    void runsAtTheSameTimeMergeInOneOrder()
    {
        // Two machines holding the same runs in different orders agree on
        // one result, so neither uploads the project back over ordering alone.
        Project a = project();
        Project b = project();
        b.editedAt = t0.addSecs(60);
        a.runs = {run(12, 5), run(10, 5), run(11, 5)};
        b.runs = {run(11, 5), run(12, 5), run(13, 4)};
        const Project ab = CloudSync::merge(a, b);
        QCOMPARE(runIds(ab), (QList<QUuid>{uuid(13), uuid(10), uuid(11), uuid(12)}));
        QCOMPARE(CloudSync::merge(b, a), ab);
        QCOMPARE(CloudSync::merge(ab, ab), ab);
    }

    // ---- passes on the in-memory server ----

    void firstPassUploadsEveryLocalProject()
    {
        MemoryCloudServer server;
        Device a;
        const Project acme = a.add(QStringLiteral("Acme"));
        const Project globex = a.add(QStringLiteral("Globex"));
        a.start(server);
        QVERIFY(a.sync->dirty().isEmpty());

        // The files of the upload, as the server receives them, in a folder of the push's own.
        QStringList pushes;
        QStringList files;
        QList<unsigned> modes;
        server.setObserver([&](Request r) {
            if (r != Request::ModifyRecords)
                return;
            pushes = QDir(a.uploads()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            if (pushes.size() != 1)
                return;
            const QString folder = QDir(a.uploads()).filePath(pushes.first());
            files = QDir(folder).entryList(QDir::Files, QDir::Name);
            for (const QString &f : std::as_const(files))
                modes.append(modeOf(QDir(folder).filePath(f)));
            modes.append(modeOf(folder));
            modes.append(modeOf(a.uploads()));
        });
        a.pass();

        QCOMPARE(a.kind(), CloudSync::State::Kind::Synced);
        QCOMPARE(sorted(server.recordNames(zone)), sorted({nameOf(acme), nameOf(globex)}));
        const QByteArray asset = *server.asset(zone, nameOf(acme));
        QCOMPARE(asset, coding::encode(acme, false));
        QVERIFY(!asset.contains('\n'));
        QVERIFY(asset.contains("\"createdAt\":\"2026-10-01T00:00:00Z\""));
        const CloudRecord record = *server.record(zone, nameOf(acme));
        QCOMPARE(record.recordType, QStringLiteral("Project"));
        QCOMPARE(record.text(QStringLiteral("brand")), std::optional(QStringLiteral("Acme")));
        QCOMPARE(record.date(QStringLiteral("editedAt")), acme.editedAt);
        QVERIFY(a.sync->dirty().isEmpty());
        QVERIFY(a.defaults.data(CloudSync::tokenKey));
        QCOMPARE(a.defaults.stringList(CloudSync::dirtyKey), std::optional(QStringList()));

        QCOMPARE(pushes.size(), 1);
        QCOMPARE(files, sorted({QStringLiteral("corvane-") + nameOf(acme) + QStringLiteral(".json"),
                                QStringLiteral("corvane-") + nameOf(globex) + QStringLiteral(".json")}));
        QCOMPARE(modes, (QList<unsigned>{0600, 0600, 0700, 0700}));
        QVERIFY(QDir(a.uploads()).isEmpty());
    }

    void failedUploadKeepsTheQueueAndNoFiles()
    {
        MemoryCloudServer server;
        Device a;
        a.start(server);
        const Project acme = a.add(QStringLiteral("Acme"));
        server.failNext(Request::ModifyRecords, CloudError(CloudError::Code::Other, QStringLiteral("The server is busy.")));
        a.pass();
        QCOMPARE(a.kind(), CloudSync::State::Kind::Failed);
        QCOMPARE(a.sync->state().text(), QStringLiteral("Couldn't sync: The server is busy."));
        QCOMPARE(a.sync->dirty(), ids({acme.id}));
        QVERIFY(QDir(a.uploads()).isEmpty());
        QVERIFY(server.recordNames(zone).isEmpty());
        // The pull of the failed pass stays done: its token is kept.
        QVERIFY(a.defaults.data(CloudSync::tokenKey));
        a.pass();
        QCOMPARE(server.recordNames(zone), QStringList{nameOf(acme)});
    }

    void unavailableAccountsSayWhy_data()
    {
        QTest::addColumn<CloudAccountStatus>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("no account") << CloudAccountStatus::NoAccount
                                    << QStringLiteral("Choose a sync folder in Settings to sync");
        QTest::newRow("restricted") << CloudAccountStatus::Restricted
                                    << QStringLiteral("Corvane can't write to the sync folder: choose one it can write to");
        QTest::newRow("undetermined") << CloudAccountStatus::CouldNotDetermine
                                      << QStringLiteral("The sync folder isn't available right now");
        QTest::newRow("temporarily") << CloudAccountStatus::TemporarilyUnavailable
                                     << QStringLiteral("The sync folder isn't available right now");
    }
    void unavailableAccountsSayWhy()
    {
        QFETCH(CloudAccountStatus, status);
        QFETCH(QString, text);
        MemoryCloudServer server;
        server.setAccountStatus(status);
        Device a;
        a.start(server);
        a.add(QStringLiteral("Acme"));
        a.pass();
        QCOMPARE(a.kind(), CloudSync::State::Kind::Unavailable);
        QCOMPARE(a.sync->state().text(), text);
        QCOMPARE(server.requestCount(Request::SaveZone), 0);
        QVERIFY(!a.sync->isRunning());
    }

    void stateTexts()
    {
        MemoryCloudServer server;
        server.setLatency(20ms);
        Device a;
        a.start(server);
        QCOMPARE(a.sync->state().text(), QStringLiteral("Not synced yet"));
        QSignalSpy changes(a.sync.get(), &CloudSync::stateChanged);
        auto pass = a.sync->sync();
        QCOMPARE(a.sync->state().text(), QString::fromUtf8("Syncing\u2026"));
        QCoro::waitFor(pass);
        QCOMPARE(changes.count(), 2);
        QCOMPARE(a.sync->state(), CloudSync::State::synced(t0));
        QCOMPARE(a.sync->state().text(), QStringLiteral("Synced just now"));
        m_clock.advance(120);
        QCOMPARE(a.sync->state().text(), QStringLiteral("Synced 2 minutes ago"));
        QCOMPARE(CloudSync::State::failed(QStringLiteral("x.")).text(), QStringLiteral("Couldn't sync: x."));
    }

    void theDebounceIsThreeSeconds()
    {
        QCOMPARE(CloudSync::defaultDebounce, std::chrono::milliseconds(3000));
        MemoryCloudServer server;
        Device a;
        a.sync = std::make_unique<CloudSync>(a.store, server.device(), a.defaults);
        QCOMPARE(a.sync->debounce(), CloudSync::defaultDebounce);
    }

    void savesWithinTheDebounceMakeOnePassAfterTheLast()
    {
        constexpr std::chrono::milliseconds debounce = 400ms;
        MemoryCloudServer server;
        Device a;
        a.start(server, debounce);
        QElapsedTimer elapsed;
        elapsed.start();
        QList<qint64> passes;
        server.setObserver([&](Request r) {
            if (r == Request::AccountStatus)
                passes.append(elapsed.elapsed());
        });
        QSignalSpy finished(a.sync.get(), &CloudSync::passFinished);
        // Each save comes a quarter of the debounce after the one before, so
        // each one restarts the wait.
        qint64 last = -1;
        qsizetype passesBeforeLast = -1;
        a.add(QStringLiteral("Acme"));
        QVERIFY(a.sync->isScheduled());
        QTimer::singleShot(debounce / 4, this, [&] {
            a.add(QStringLiteral("Globex"));
            QTimer::singleShot(debounce / 4, this, [&] {
                passesBeforeLast = passes.size();
                // Taken just before the last save, so the pass can only come
                // later (give or take the rounding to whole milliseconds).
                last = elapsed.elapsed();
                a.add(QStringLiteral("Initech"));
            });
        });
        QVERIFY(finished.wait(10000));
        QCOMPARE(passesBeforeLast, 0);
        QCOMPARE(passes.size(), 1);
        QVERIFY2(passes[0] - last >= debounce.count() - 1, qPrintable(QString::number(passes[0] - last)));
        QCOMPARE(server.recordNames(zone).size(), 3);
        // Nothing waits to start another pass.
        QVERIFY(!a.sync->isScheduled());
        QVERIFY(!a.sync->isRunning());
    }

    void asksDuringAPassGiveOneFollowUp()
    {
        MemoryCloudServer server;
        server.setLatency(30ms);
        Device a;
        a.start(server, 200ms);
        QElapsedTimer elapsed;
        elapsed.start();
        QList<qint64> starts;
        server.setObserver([&](Request r) {
            if (r == Request::AccountStatus)
                starts.append(elapsed.elapsed());
        });
        // The first pass's end, taken as its state is set, before it schedules the follow-up.
        qint64 firstEnd = -1;
        connect(a.sync.get(), &CloudSync::stateChanged, this, [&] {
            if (firstEnd < 0 && a.kind() == CloudSync::State::Kind::Synced)
                firstEnd = elapsed.elapsed();
        });
        QSignalSpy finished(a.sync.get(), &CloudSync::passFinished);
        auto first = a.sync->sync();
        QVERIFY(a.sync->isRunning());
        for (int i = 0; i < 3; ++i)
            QVERIFY(a.sync->sync().isReady());
        QVERIFY(finished.wait(5000));
        QCOMPARE(starts.size(), 1);
        QVERIFY(finished.wait(5000));
        QCOMPARE(starts.size(), 2);
        QVERIFY2(starts[1] - firstEnd >= 199, qPrintable(QString::number(starts[1] - firstEnd)));
        // The follow-up asks for no further pass.
        QVERIFY(!a.sync->isScheduled());
        QVERIFY(!a.sync->isRunning());
        QCOMPARE(starts.size(), 2);
    }

    void remoteDeletionBeatsLocalEdit()
    {
        SyncedPair pair;
        auto &&[server, a, b, acme] = pair;
        QVERIFY(b.store.project(acme.id));

        m_clock.advance(60);
        testing::await(b.store.deleteProject(acme.id));
        b.pass();
        QVERIFY(server.recordNames(zone).isEmpty());

        m_clock.advance(60);
        a.addCompetitor(acme.id, QStringLiteral("Globex"));
        QVERIFY(a.sync->dirty().contains(acme.id));
        a.pass();
        QVERIFY(!a.store.project(acme.id));
        QVERIFY(a.sync->dirty().isEmpty());
        QVERIFY(server.recordNames(zone).isEmpty());
    }

    void queuedLocalDeletionBeatsRemoteEdit()
    {
        SyncedPair pair;
        auto &&[server, a, b, acme] = pair;

        m_clock.advance(60);
        a.addCompetitor(acme.id, QStringLiteral("Globex"));
        a.pass();
        testing::await(b.store.deleteProject(acme.id));
        b.pass();
        QVERIFY(!b.store.project(acme.id));
        QVERIFY(b.sync->deleted().isEmpty());
        QVERIFY(server.recordNames(zone).isEmpty());
        a.pass();
        QVERIFY(a.store.projects().isEmpty());
    }

    void aProjectBroughtBackAfterItsDeletionStaysEverywhere()
    {
        SyncedPair pair;
        auto &&[server, a, b, acme] = pair;
        QVERIFY(b.store.project(acme.id));

        // Deleted, then imported again from a backup before the next pass.
        const QString backup = a.dir.filePath(QStringLiteral("backup.json"));
        QVERIFY(writeFile(backup, coding::encode(a.store.projects())));
        testing::await(a.store.deleteProject(acme.id));
        QCOMPARE(testing::await(a.store.importProjects(backup)), 1);
        QVERIFY(a.sync->deleted().isEmpty());
        QCOMPARE(a.sync->dirty(), ids({acme.id}));
        QCOMPARE(a.defaults.stringList(CloudSync::deletedKey), std::optional(QStringList()));

        a.pass();
        QCOMPARE(a.kind(), CloudSync::State::Kind::Synced);
        QVERIFY(a.store.project(acme.id));
        QCOMPARE(server.recordNames(zone), QStringList{nameOf(acme)});
        b.pass();
        QVERIFY(b.store.project(acme.id));
    }

    void mergedCopyGoesUpAndAnEqualCopyChangesNothing()
    {
        SyncedPair pair;
        auto &&[server, a, b, acme] = pair;

        // b records a check (no edit); a edits later without that run.
        m_clock.advance(60);
        b.store.record(run(10, 1), acme.id);
        b.pass();
        m_clock.advance(60);
        a.addCompetitor(acme.id, QStringLiteral("Globex"));
        a.pass();
        const Project merged = *a.store.project(acme.id);
        QCOMPARE(merged.competitors, QStringList{QStringLiteral("Globex")});
        QCOMPARE(runIds(merged), QList<QUuid>{uuid(10)});
        QCOMPARE(*server.asset(zone, nameOf(acme)), coding::encode(merged, false));
        QVERIFY(a.sync->dirty().isEmpty());

        b.pass();
        QCOMPARE(*b.store.project(acme.id), merged);
        QVERIFY(b.sync->dirty().isEmpty());

        // The feed brings a's own upload back: equal, so nothing is written or queued.
        const qint64 revision = b.store.revision();
        a.pass();
        b.pass();
        QCOMPARE(b.store.revision(), revision);
        QVERIFY(a.sync->dirty().isEmpty());
    }

    // Two edits within one second with a pass between them: the feed brings
    // the first back, and it must not undo the second, whichever of the two
    // the tie-break of equal edit times would pick.
    void anEditWithinTheSecondOfItsOwnUploadStays_data()
    {
        QTest::addColumn<bool>("rename"); // else competitors are added
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("renamed to a later name") << true << QStringLiteral("Acme M") << QStringLiteral("Acme Z");
        QTest::newRow("renamed to an earlier name") << true << QStringLiteral("Acme M") << QStringLiteral("Acme A");
        QTest::newRow("a second competitor") << false << QStringLiteral("Globex") << QStringLiteral("Initech");
        QTest::newRow("a second competitor, sorting first") << false << QStringLiteral("Globex") << QStringLiteral("Contoso");
    }
    void anEditWithinTheSecondOfItsOwnUploadStays()
    {
        QFETCH(bool, rename);
        QFETCH(QString, first);
        QFETCH(QString, second);
        SyncedPair pair;
        auto &&[server, a, b, acme] = pair;
        const auto edit = [&pair, rename](const QString &value) {
            if (rename)
                pair.a.store.update(pair.acme.id, [&](Project &p) { p.name = value; });
            else
                pair.a.addCompetitor(pair.acme.id, value);
        };

        m_clock.advance(60);
        m_clock.advanceMSecs(100);
        edit(first);
        a.pass();
        m_clock.advanceMSecs(400);
        edit(second);
        a.pass();

        const Project kept = *a.store.project(acme.id);
        if (rename)
            QCOMPARE(kept.name, second);
        else
            QCOMPARE(kept.competitors, (QStringList{first, second}));
        QCOMPARE(*server.asset(zone, nameOf(acme)), coding::encode(kept, false));
        b.pass();
        QCOMPARE(*b.store.project(acme.id), kept);
        // The next exchange changes nothing on either side.
        a.pass();
        b.pass();
        QCOMPARE(*a.store.project(acme.id), kept);
        QCOMPARE(*b.store.project(acme.id), kept);
        QVERIFY(a.sync->dirty().isEmpty() && b.sync->dirty().isEmpty());
    }

    void expiredTokenReadsEverythingAgain()
    {
        MemoryCloudServer server;
        Device a;
        a.start(server);
        a.pass();
        // A project the cloud lacks and no queue names.
        a.sync.reset();
        const Project local = a.add(QStringLiteral("Local"));
        a.start(server);
        a.pass();
        QVERIFY(server.recordNames(zone).isEmpty());

        server.expireTokens();
        const int before = server.requestCount(Request::RecordZoneChanges);
        a.pass();
        QCOMPARE(a.kind(), CloudSync::State::Kind::Synced);
        QCOMPARE(server.requestCount(Request::RecordZoneChanges) - before, 2);
        QCOMPARE(server.recordNames(zone), QStringList{nameOf(local)});
    }

    void onePullOfTenRecordsSavesOnce()
    {
        MemoryCloudServer server;
        Device a, b;
        a.start(server);
        b.start(server);
        for (int i = 0; i < 10; ++i)
            a.add(QStringLiteral("Brand %1").arg(i));
        a.pass();
        QCOMPARE(server.recordNames(zone).size(), 10);

        QSignalSpy saves(&b.store, &Store::saved);
        const qint64 revision = b.store.revision();
        b.pass();
        QCOMPARE(b.kind(), CloudSync::State::Kind::Synced);
        QCOMPARE(b.store.projects().size(), 10);
        QCOMPARE(saves.size(), 1);
        QCOMPARE(b.store.revision(), revision + 1);
        QCOMPARE(Store(b.store.fileURL()).projects(), b.store.projects());
    }

    void changesArriveOverManyPages()
    {
        MemoryCloudServer server;
        server.setPageSize(1);
        Device a, b;
        a.start(server);
        b.start(server);
        for (const char *brand : {"Acme", "Globex", "Initech"})
            a.add(QString::fromLatin1(brand));
        a.pass();
        b.pass();
        QCOMPARE(b.store.projects().size(), 3);
        QVERIFY(b.sync->dirty().isEmpty());
    }

    void unreadableRecordsAreSkipped()
    {
        MemoryCloudServer server;
        Device a;
        a.start(server);
        Project good;
        good.name = good.brand = QStringLiteral("Acme");
        Project lost = good;
        lost.id = QUuid::createUuid();
        const QString badJson = text::formatUuid(QUuid::createUuid());
        const QString noAsset = text::formatUuid(QUuid::createUuid());
        server.put(zone, badJson, QByteArray("{\"name\": "));
        server.put(zone, noAsset, std::nullopt, {{QStringLiteral("brand"), QStringLiteral("Acme")}});
        server.put(zone, nameOf(good), coding::encode(good, false));
        server.put(zone, nameOf(lost), coding::encode(lost, false));
        server.dropAssetFiles(nameOf(lost));
        a.pass();
        QCOMPARE(a.kind(), CloudSync::State::Kind::Synced);
        QCOMPARE(a.store.projects().size(), 1);
        QCOMPARE(a.store.projects()[0], good);
        QVERIFY(a.sync->dirty().isEmpty());
    }

    // A record that another machine named after one project while it holds another would replace
    // that project and then go up under its name; it is left out, and both projects stay as they are.
    void aRecordHoldingAnotherProjectIsSkipped()
    {
        MemoryCloudServer server;
        Device a;
        a.start(server);
        const Project acme = a.add(QStringLiteral("Acme"));
        a.pass();
        const QByteArray uploaded = *server.asset(zone, nameOf(acme));
        Project forged = acme;
        forged.brand = QStringLiteral("Forged");
        forged.editedAt = t0.addDays(1);
        const QString elsewhere = text::formatUuid(QUuid::createUuid());
        server.put(zone, elsewhere, coding::encode(forged, false));
        a.pass();
        QCOMPARE(a.kind(), CloudSync::State::Kind::Synced);
        QCOMPARE(a.store.projects(), QList<Project>{acme});
        QVERIFY(a.sync->dirty().isEmpty());
        QCOMPARE(server.asset(zone, nameOf(acme)), std::optional(uploaded));
    }

    // The records the cloud couldn't give are named in the status line after the date, and the
    // others sync.
    void recordsThatCouldntBeReadAreNamedInTheStatus_data()
    {
        QTest::addColumn<int>("unreadable");
        QTest::addColumn<QString>("status");
        const QString first =
            QStringLiteral("Synced just now. Corvane/records/X.json in the sync folder is a link, so it wasn't read.");
        QTest::newRow("none") << 0 << QStringLiteral("Synced just now");
        QTest::newRow("one") << 1 << first;
        QTest::newRow("two") << 2 << first + QStringLiteral(" 1 more record wasn't read either.");
        QTest::newRow("three") << 3 << first + QStringLiteral(" 2 more records weren't read either.");
    }
    void recordsThatCouldntBeReadAreNamedInTheStatus()
    {
        QFETCH(int, unreadable);
        QFETCH(QString, status);
        MemoryCloudServer server;
        Device a;
        a.start(server);
        Project good;
        good.name = good.brand = QStringLiteral("Acme");
        server.put(zone, nameOf(good), coding::encode(good, false));
        for (int i = 0; i < unreadable; ++i) {
            const QString name = text::formatUuid(QUuid::createUuid());
            server.put(zone, name, QByteArray("{}"));
            server.failFetch(
                name,
                CloudError(CloudError::Code::Other,
                           QStringLiteral("Corvane/records/X.json in the sync folder is a link, so it wasn't read.")));
        }
        a.pass();
        QCOMPARE(a.kind(), CloudSync::State::Kind::Synced);
        QCOMPARE(a.sync->state().text(), status);
        QCOMPARE(a.store.projects(), QList<Project>{good});
    }

    void singleRecordFailuresStayQueued()
    {
        MemoryCloudServer server;
        Device a;
        a.start(server);
        const Project acme = a.add(QStringLiteral("Acme"));
        const Project globex = a.add(QStringLiteral("Globex"));
        const Project initech = a.add(QStringLiteral("Initech"));
        a.pass();
        a.addCompetitor(acme.id, QStringLiteral("Hooli"));
        testing::await(a.store.deleteProject(globex.id));
        testing::await(a.store.deleteProject(initech.id));
        const QUuid orphan = QUuid::createUuid();
        a.sync->storeChanged({orphan}, {});
        server.failSave(nameOf(acme), CloudError(CloudError::Code::Other));
        server.failDelete(nameOf(globex), CloudError(CloudError::Code::Other));
        server.remove(zone, nameOf(initech));   // gone from the cloud already: unknown item
        a.pass();
        QCOMPARE(a.kind(), CloudSync::State::Kind::Synced);
        QCOMPARE(a.sync->dirty(), ids({acme.id, orphan}));
        QCOMPARE(a.sync->deleted(), ids({globex.id}));
        server.clearFailures();
        a.pass();
        QCOMPARE(a.sync->dirty(), ids({orphan}));
        QVERIFY(a.sync->deleted().isEmpty());
        QCOMPARE(server.recordNames(zone), QStringList{nameOf(acme)});
        QCOMPARE(a.defaults.stringList(CloudSync::dirtyKey), std::optional(QStringList{text::formatUuid(orphan)}));
    }

    void switchedOffSyncStillQueues()
    {
        MemoryCloudServer server;
        Device a;
        a.defaults.setBool(CloudSync::enabledKey, false);
        a.start(server, 100ms);
        QVERIFY(!a.sync->enabled());
        const Project acme = a.add(QStringLiteral("Acme"));
        const Project globex = a.add(QStringLiteral("Globex"));
        testing::await(a.store.deleteProject(globex.id));
        QCOMPARE(Defaults(a.defaults.filePath()).stringList(CloudSync::dirtyKey), std::optional(QStringList{nameOf(acme)}));
        QCOMPARE(Defaults(a.defaults.filePath()).stringList(CloudSync::deletedKey), std::optional(QStringList{nameOf(globex)}));
        // The debounced pass comes and goes without asking the server.
        QTRY_VERIFY(!a.sync->isScheduled());
        a.pass();
        QCOMPARE(server.requestCount(Request::AccountStatus), 0);
        QCOMPARE(a.sync->state(), CloudSync::State::idle());

        QSignalSpy switched(a.sync.get(), &CloudSync::enabledChanged);
        QSignalSpy finished(a.sync.get(), &CloudSync::passFinished);
        a.sync->setEnabled(true);
        QCOMPARE(switched.count(), 1);
        QCOMPARE(a.defaults.boolValue(CloudSync::enabledKey), std::optional(true));
        QVERIFY(finished.wait(5000));
        QCOMPARE(server.recordNames(zone), QStringList{nameOf(acme)});
        QVERIFY(a.sync->dirty().isEmpty() && a.sync->deleted().isEmpty());

        // Switching on again writes the setting and schedules a pass, but tells no one.
        a.defaults.remove(CloudSync::enabledKey);
        a.sync->setEnabled(true);
        QCOMPARE(switched.count(), 1);
        QCOMPARE(a.defaults.boolValue(CloudSync::enabledKey), std::optional(true));
        QVERIFY(finished.wait(5000));
        QCOMPARE(server.requestCount(Request::AccountStatus), 2);
    }

    void storedSettingsAreReadLeniently()
    {
        MemoryCloudServer server;
        Device a;
        const QUuid id = QUuid::createUuid();
        a.defaults.setString(CloudSync::enabledKey, QStringLiteral("false"));
        a.defaults.setStringList(CloudSync::dirtyKey, {QStringLiteral("not an id"), text::formatUuid(id)});
        a.defaults.setData(CloudSync::tokenKey, QByteArray("left by an older version"));
        // One element that is no text keeps none of the others out.
        const QUuid gone = QUuid::createUuid();
        QVERIFY(writeRawSetting(a.defaults, CloudSync::deletedKey,
                                QJsonArray{7, text::formatUuid(gone), QJsonValue(), QJsonArray{}}));
        a.start(server);
        QVERIFY(a.sync->enabled());
        QCOMPARE(a.sync->dirty(), ids({id}));
        QCOMPARE(a.sync->deleted(), ids({gone}));
        a.pass();
        // An unusable token is a full read, not a failure.
        QCOMPARE(a.kind(), CloudSync::State::Kind::Synced);
        QCOMPARE(a.defaults.stringList(CloudSync::dirtyKey), std::optional(QStringList{text::formatUuid(id)}));
    }

    void aPassEndedByAnyExceptionLetsTheNextOneRun()
    {
        const auto database = std::make_shared<ThrowingDatabase>();
        Device a;
        a.sync = std::make_unique<CloudSync>(a.store, database, a.defaults);
        QVERIFY(testing::outcome(a.sync->sync()).error);
        QVERIFY(!a.sync->isRunning());
        QVERIFY(testing::outcome(a.sync->sync()).error);
        QCOMPARE(database->asked, 2);
    }

    // The pass a save schedules has no one awaiting it: what ends it shows in the status line.
    void aScheduledPassEndedByAnyExceptionShowsInTheStatus()
    {
        const auto database = std::make_shared<ThrowingDatabase>();
        Device a;
        a.sync = std::make_unique<CloudSync>(a.store, database, a.defaults);
        a.sync->setDebounce(1ms);
        a.add(QStringLiteral("Acme"));
        QTRY_COMPARE(database->asked, 1);
        QTRY_COMPARE(a.kind(), CloudSync::State::Kind::Failed);
        QCOMPARE(a.sync->state().text(), QStringLiteral("Couldn't sync: Something unexpected went wrong."));
        QVERIFY(!a.sync->isRunning());
    }

    void aFailedWriteOfTheQueuesIsReported()
    {
        MemoryCloudServer server;
        Device a;
        a.start(server);
        // The settings file's place is taken by a folder: no write can replace it.
        QFile::remove(a.defaults.filePath());
        QVERIFY(QDir().mkpath(a.defaults.filePath()));

        // The store's save stands; the queue is kept in memory and the status says why it was not stored.
        const Project acme = a.add(QStringLiteral("Acme"));
        QCOMPARE(a.store.projects().size(), 1);
        QCOMPARE(a.sync->dirty(), ids({acme.id}));
        QCOMPARE(a.kind(), CloudSync::State::Kind::Failed);
        QVERIFY2(a.sync->state().text().startsWith(QStringLiteral("Couldn't sync: Couldn't save your settings")),
                 qPrintable(a.sync->state().text()));
        a.pass();
        QCOMPARE(a.kind(), CloudSync::State::Kind::Failed);
        QVERIFY_THROWS_EXCEPTION(AppError, a.sync->setEnabled(false));
        QVERIFY(!a.sync->enabled());

        QVERIFY(QDir(a.defaults.filePath()).removeRecursively());
        a.sync->setEnabled(true);
        a.pass();
        QCOMPARE(a.kind(), CloudSync::State::Kind::Synced);
        QCOMPARE(server.recordNames(zone), QStringList{nameOf(acme)});
        QCOMPARE(Defaults(a.defaults.filePath()).stringList(CloudSync::dirtyKey), std::optional(QStringList()));
    }

    // The pull can't store its token, but the pass goes on: the edit goes up,
    // and the status says why the settings weren't stored.
    void aPassUploadsWhileTheSettingsCantBeWritten()
    {
        SyncedPair pair;
        auto &&[server, a, b, acme] = pair;
        // The settings file's place is taken by a folder: no write can replace it.
        QVERIFY(QFile::remove(a.defaults.filePath()));
        QVERIFY(QDir().mkpath(a.defaults.filePath()));

        m_clock.advance(60);
        a.addCompetitor(acme.id, QStringLiteral("Globex"));
        a.pass();
        QCOMPARE(a.kind(), CloudSync::State::Kind::Failed);
        QVERIFY2(a.sync->state().text().startsWith(QStringLiteral("Couldn't sync: Couldn't save your settings")),
                 qPrintable(a.sync->state().text()));
        QVERIFY(a.sync->dirty().isEmpty());
        b.pass();
        QCOMPARE(b.store.project(acme.id)->competitors, QStringList{QStringLiteral("Globex")});
    }

    // A folder that stops answering holds up neither the caller's events nor the
    // status: while the pass waits, the status says the folder isn't available,
    // and once it answers the same pass ends synced.
    void aFolderThatDoesntAnswerLeavesTheEventsTurning()
    {
        StalledFolder f;
        const Project acme = f.store.add(project());
        QSignalSpy finished(f.sync.get(), &CloudSync::passFinished);

        int ticksWhileHeld = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] { ticksWhileHeld += f.folder->holding ? 1 : 0; });
        tick.start(1ms);
        startDetached(f.sync->sync());
        QTRY_VERIFY(ticksWhileHeld > 0);
        QTRY_COMPARE(f.sync->state().text(), QStringLiteral("The sync folder isn't available right now"));
        QVERIFY(f.sync->isRunning());
        QCOMPARE(finished.count(), 0);

        f.folder->letGo.release();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(f.sync->state().kind(), CloudSync::State::Kind::Synced);
        QVERIFY(QFile::exists(f.cloud + QStringLiteral("/Corvane/records/") + nameOf(acme) + QStringLiteral(".json")));
    }

    // A pass waiting on a folder that doesn't answer gives way at once to
    // another folder chosen, or to sync switched off and on: the next pass
    // needn't wait for it, and once answered it ends without a trace.
    void aStalledPassGivesWayToAChoiceMadeMeanwhile_data()
    {
        QTest::addColumn<bool>("anotherFolder");
        QTest::newRow("another folder chosen") << true;
        QTest::newRow("sync switched off and on") << false;
    }
    void aStalledPassGivesWayToAChoiceMadeMeanwhile()
    {
        QFETCH(bool, anotherFolder);
        StalledFolder f;
        CloudSync &sync = *f.sync;
        const QString chosen = f.dir.filePath(QStringLiteral("chosen"));
        QVERIFY(QDir().mkpath(chosen));
        const Project acme = f.store.add(project());
        QSignalSpy finished(&sync, &CloudSync::passFinished);
        auto left = sync.sync();
        QTRY_COMPARE(sync.state().text(), QStringLiteral("The sync folder isn't available right now"));

        if (anotherFolder) {
            f.defaults.setString(FolderCloudDatabase::folderKey, chosen);
            sync.databaseMoved();
        } else {
            sync.setEnabled(false);
            QVERIFY(!sync.isRunning());
            sync.setEnabled(true);
        }
        startDetached(sync.sync());
        const QString record = QStringLiteral("/Corvane/records/") + nameOf(acme) + QStringLiteral(".json");
        if (anotherFolder) {
            QTRY_COMPARE(finished.count(), 1);
            QVERIFY(f.folder->holding);
            QCOMPARE(sync.state().kind(), CloudSync::State::Kind::Synced);
            QVERIFY(QFile::exists(chosen + record));
        } else {
            QVERIFY(sync.isRunning());
        }

        f.folder->letGo.release();
        QTRY_VERIFY(left.isReady());
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(sync.state().kind(), CloudSync::State::Kind::Synced);
        QVERIFY(!sync.isRunning());
        // Switched off and on, the pass after it syncs through the folder once it answers.
        QCOMPARE(QFile::exists(f.cloud + record), !anotherFolder);
    }

    // A pass left behind on a folder that stopped answering, answered only once the folder
    // chosen after it has been read, touches nothing of the new folder's pass: the new pass
    // merges the new folder's copy, with the edit another computer made there, and leaves that
    // copy in the folder.
    void aPassLeftBehindTouchesNothingOfTheNextFoldersPass()
    {
        FolderSwitch f;
        QVERIFY(QDir(f.stalled).exists() && QDir(f.chosen).exists());
        auto &[dir, stalled, chosen, defaults, store, acme, folders] = f;

        // Each folder holds Acme as another computer left it: the old folder an edit that went
        // no further, the chosen one a competitor added since.
        Project old = acme;
        old.competitors = {QStringLiteral("Initech")};
        old.editedAt = t0.addSecs(120);
        QVERIFY(putInFolder(stalled, old));
        Project edited = acme;
        edited.competitors = {QStringLiteral("Globex")};
        edited.editedAt = t0.addSecs(60);
        QVERIFY(putInFolder(chosen, edited));

        auto db = std::make_shared<StallingDatabase>(folders, defaults, stalled);
        CloudSync sync(store, db, defaults);
        sync.setDebounce(1h);
        sync.setTemporaryFolder(dir.filePath(QStringLiteral("upload")));
        QSignalSpy finished(&sync, &CloudSync::passFinished);

        auto left = sync.sync();
        QTRY_VERIFY(db->stalledRequestSent);
        defaults.setString(FolderCloudDatabase::folderKey, chosen);
        sync.databaseMoved();
        startDetached(sync.sync());
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(db->stalledRequestAnswered);
        QCOMPARE(sync.state().kind(), CloudSync::State::Kind::Synced);
        QCOMPARE(store.project(acme.id)->competitors, QStringList{QStringLiteral("Globex")});
        const std::optional<Project> inChosen = copyInFolder(chosen, acme.id);
        QVERIFY(inChosen);
        QCOMPARE(inChosen->competitors, QStringList{QStringLiteral("Globex")});

        QTRY_VERIFY(left.isReady());
        QCOMPARE(finished.count(), 1);
        const std::optional<Project> inStalled = copyInFolder(stalled, acme.id);
        QVERIFY(inStalled);
        QCOMPARE(inStalled->competitors, QStringList{QStringLiteral("Initech")});
    }

    // A pass left behind while it uploads to a folder that stopped answering, answered only once
    // the pass for the folder chosen after it has written its own upload of the same project,
    // removes none of that pass's files: the new folder receives the project in the same pass, and
    // once both have ended no file of either upload is left.
    void aPassLeftBehindInItsUploadLeavesTheNextPassesFiles()
    {
        FolderSwitch f;
        QVERIFY(QDir(f.stalled).exists() && QDir(f.chosen).exists());
        auto &[dir, stalled, chosen, defaults, store, acme, folders] = f;

        auto db = std::make_shared<StallingDatabase>(folders, defaults, stalled, StallingDatabase::Stalls::Upload);
        CloudSync sync(store, db, defaults);
        sync.setDebounce(1h);
        const QString uploads = dir.filePath(QStringLiteral("upload"));
        sync.setTemporaryFolder(uploads);
        QSignalSpy finished(&sync, &CloudSync::passFinished);

        auto left = sync.sync();
        QTRY_VERIFY(db->stalledRequestSent);
        defaults.setString(FolderCloudDatabase::folderKey, chosen);
        sync.databaseMoved();
        startDetached(sync.sync());
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(db->stalledRequestAnswered);
        QCOMPARE(sync.state().kind(), CloudSync::State::Kind::Synced);
        QVERIFY(sync.dirty().isEmpty());
        const std::optional<Project> inChosen = copyInFolder(chosen, acme.id);
        QVERIFY(inChosen);
        QVERIFY(*inChosen == acme);

        QTRY_VERIFY(left.isReady());
        QCOMPARE(finished.count(), 1);
        QVERIFY(sync.dirty().isEmpty());
        QVERIFY(QDir(uploads).isEmpty());
    }

    void goneMidPassIsHarmless()
    {
        MemoryCloudServer server;
        server.setLatency(20ms);
        Device a;
        a.start(server, 10ms);
        a.add(QStringLiteral("Acme"));
        auto pass = a.sync->sync();
        a.sync.reset();
        QTRY_VERIFY(pass.isReady());
        a.add(QStringLiteral("Globex"));   // nobody follows the store's saves now
        QCoreApplication::processEvents();
        QCOMPARE(server.requestCount(Request::SaveZone), 0);
    }

    // ---- two processes over one shared folder ----

    void twoProcessesConvergeOverOneFolder()
    {
        QTemporaryDir root;
        const Machine a(root.filePath(QStringLiteral("a")), root.filePath(QStringLiteral("cloud")));
        const Machine b(root.filePath(QStringLiteral("b")), root.filePath(QStringLiteral("cloud")));
        QCOMPARE(a.run(QStringLiteral("add:Acme"), 0), 0);
        QCOMPARE(b.run(QStringLiteral("add:Globex"), 10), 0);
        QCOMPARE(a.run(QStringLiteral("sync"), 20), 0);
        QCOMPARE(a.brands(), (QStringList{QStringLiteral("Acme"), QStringLiteral("Globex")}));
        QCOMPARE(b.brands(), (QStringList{QStringLiteral("Acme"), QStringLiteral("Globex")}));

        QCOMPARE(b.run(QStringLiteral("edit:Acme"), 30), 0);
        QCOMPARE(a.run(QStringLiteral("sync"), 40), 0);
        QCOMPARE(a.project(QStringLiteral("Acme")).competitors, QStringList{QStringLiteral("Rival")});

        QCOMPARE(a.run(QStringLiteral("delete:Globex"), 50), 0);
        QCOMPARE(b.run(QStringLiteral("sync"), 60), 0);
        QCOMPARE(b.brands(), QStringList{QStringLiteral("Acme")});
        QCOMPARE(a.projects(), b.projects());
    }

    void aPassKilledMidWayLosesNothing()
    {
        QTemporaryDir root;
        const Machine a(root.filePath(QStringLiteral("a")), root.filePath(QStringLiteral("cloud")));
        const Machine b(root.filePath(QStringLiteral("b")), root.filePath(QStringLiteral("cloud")));
        QCOMPARE(a.run(QStringLiteral("add:Acme"), 0), 0);

        // Killed after the first of two uploads.
        QCOMPARE(a.run(QStringLiteral("add:Globex,Initech"), 10, QStringLiteral("/records/:1")), 9);
        QCOMPARE(a.brands().size(), 3);
        QCOMPARE(b.run(QStringLiteral("sync"), 20), 0);
        QCOMPARE(b.brands().size(), 2);
        QCOMPARE(a.run(QStringLiteral("sync"), 30), 0);
        QCOMPARE(b.run(QStringLiteral("sync"), 40), 0);
        QCOMPARE(b.brands(), (QStringList{QStringLiteral("Acme"), QStringLiteral("Globex"), QStringLiteral("Initech")}));

        // Killed between a deletion's marker and the removal of the record.
        QCOMPARE(a.run(QStringLiteral("delete:Acme"), 50, QStringLiteral("/deleted/:1")), 9);
        QCOMPARE(b.run(QStringLiteral("sync"), 60), 0);
        QCOMPARE(b.brands(), (QStringList{QStringLiteral("Globex"), QStringLiteral("Initech")}));
        QCOMPARE(a.run(QStringLiteral("sync"), 70), 0);
        QCOMPARE(Defaults(a.data + QStringLiteral("/defaults.json")).stringList(CloudSync::deletedKey),
                 std::optional(QStringList()));
        QCOMPARE(a.projects(), b.projects());
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Re-run as one machine of the cross-process tests.
    if (qEnvironmentVariableIsSet("CORVANE_CLOUD_ACTION"))
        return runMachine(qEnvironmentVariable("CORVANE_CLOUD_ACTION"));
    TestCloudSync test;
    return QTest::qExec(&test, argc, argv);
}
#include "TestCloudSync.moc"
