/*
 * Exercises Defaults, a typed key-value store backed by a JSON file. Each value reads back only
 * under the type it was stored with, and changes go to the file at once unless saved for later. A
 * failed write throws AppError and keeps the value in memory. A file that fails to load is either
 * moved aside under a name beginning with its own name plus ".unreadable-" and reported through
 * loadProblem, or left in place; in both cases it is never written over. The cross-process check
 * re-runs this binary with an environment variable naming the file, so main writes every type and
 * exits before the test runner starts.
 */
#include "base/AppError.h"
#include "model/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace corvane;

namespace {

// The file permissions of an ordinary user while it lives: root reads a file
// of mode 000 all the same, so a test run as root takes the identity of
// "nobody" (user and group) for file access and gives it back afterwards.
class OrdinaryUser {
public:
    // m_root is fixed at construction, so the destructor switches back only when the constructor
    // switched away; for a non-root user both do nothing.
    OrdinaryUser() : m_root(::geteuid() == 0)
    {
        // The group goes first because once the effective user is no longer root, the process may
        // no longer change its group; the destructor undoes them in the opposite order for the
        // same reason.
        if (m_root && (::setegid(65534) != 0 || ::seteuid(65534) != 0))
            qFatal("could not take an ordinary user's identity");
    }
    ~OrdinaryUser()
    {
        if (m_root && (::seteuid(0) != 0 || ::setegid(0) != 0))
            qFatal("could not give an ordinary user's identity back");
    }
    OrdinaryUser(const OrdinaryUser &) = delete;
    OrdinaryUser &operator=(const OrdinaryUser &) = delete;

private:
    bool m_root;
};

// A file that cannot be opened reads as empty bytes, so a missing file and an empty one compare
// alike.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Each setter saves at once, so everything is on disk by the time this returns and the writing
// process exits. The token holds a zero byte and 0xff, and its length of 9 is given explicitly so
// the bytes after the zero byte are kept.
void writeEveryType(const QString &path)
{
    Defaults d(path);
    d.setBool(QStringLiteral("flag"), false);
    d.setString(QStringLiteral("text"), QStringLiteral("false"));
    d.setInteger(QStringLiteral("count"), 42);
    d.setStringList(QStringLiteral("list"), {QStringLiteral("a"), QStringLiteral("b")});
    d.setData(QStringLiteral("token"), QByteArray("\x00\x01\xffopaque", 9));
}
} // namespace

class TestDefaults : public QObject {
    Q_OBJECT
private slots:
    // The nested folder in the path doesn't exist yet, so the child's first write must create it.
    // Each value then reads back under its own type only: the stored false and the string "false"
    // don't answer for each other, and the bytes aren't readable as a string.
    void valuesKeepTheirTypesInAnotherProcess()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("nested/defaults.json"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVANE_DEFAULTS_WRITE"), path);
        QProcess writer;
        writer.setProcessEnvironment(env);
        writer.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(writer.waitForFinished(30000));
        QCOMPARE(writer.exitCode(), 0);

        const Defaults d(path);
        QCOMPARE(d.boolValue(QStringLiteral("flag")), std::optional(false));
        QCOMPARE(d.string(QStringLiteral("text")), std::optional(QStringLiteral("false")));
        QVERIFY(!d.boolValue(QStringLiteral("text")));
        QVERIFY(!d.string(QStringLiteral("flag")));
        QCOMPARE(d.integer(QStringLiteral("count")), std::optional<qint64>(42));
        QCOMPARE(d.stringList(QStringLiteral("list")), std::optional(QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(d.data(QStringLiteral("token")), std::optional(QByteArray("\x00\x01\xffopaque", 9)));
        QVERIFY(!d.string(QStringLiteral("token")));
        QCOMPARE(d.object(QStringLiteral("flag")).typeId(), int(QMetaType::Bool));
        QVERIFY(!d.object(QStringLiteral("missing")).isValid());
    }

    // A typed getter given a fallback returns it both when the key holds another type and when the
    // key is missing.
    void wrongTypeFallsBack()
    {
        QTemporaryDir dir;
        Defaults d(dir.filePath(QStringLiteral("d.json")));
        d.setString(QStringLiteral("webSearch"), QStringLiteral("no"));
        QCOMPARE(d.boolValue(QStringLiteral("webSearch"), true), true);
        QCOMPARE(d.integer(QStringLiteral("webSearch"), 7), qint64(7));
        QCOMPARE(d.string(QStringLiteral("absent"), QStringLiteral("gpt")), QStringLiteral("gpt"));
    }

    // Fresh Defaults on the same path read the file, showing that remove and clear reach the disk
    // at once, not only memory.
    void removeAndClear()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.json"));
        Defaults d(path);
        d.setInteger(QStringLiteral("a"), 1);
        d.setInteger(QStringLiteral("b"), 2);
        d.remove(QStringLiteral("a"));
        QVERIFY(!Defaults(path).contains(QStringLiteral("a")));
        QVERIFY(Defaults(path).contains(QStringLiteral("b")));
        d.clear();
        QVERIFY(!Defaults(path).contains(QStringLiteral("b")));
        QVERIFY(!d.contains(QStringLiteral("b")));
    }

    // A change made for later is in memory at once and in the file with the next write; a
    // snapshot written after a newer save (on another thread, say) leaves the newer file alone.
    void laterChangesGoWithTheNextWriteAndAnOlderSnapshotNeverWinsOverANewerSave()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.json"));
        Defaults d(path);
        const quint64 start = d.generation();
        // generation counts changes in memory; Save::later raises it by one without creating the
        // file.
        d.setString(QStringLiteral("model"), QStringLiteral("gpt-7"), Defaults::Save::later);
        QCOMPARE(d.string(QStringLiteral("model")), std::optional(QStringLiteral("gpt-7")));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(d.generation(), start + 1);
        // The same value again changes nothing.
        d.setString(QStringLiteral("model"), QStringLiteral("gpt-7"), Defaults::Save::later);
        QCOMPARE(d.generation(), start + 1);

        // The snapshot holds the state before flag is set. The immediate save of flag then writes
        // model too, and writing the older snapshot afterward must leave flag in the file.
        const Defaults::Snapshot older = d.snapshot();
        d.setBool(QStringLiteral("flag"), true);
        QCOMPARE(Defaults(path).string(QStringLiteral("model")), std::optional(QStringLiteral("gpt-7")));
        Defaults::write(older);
        QCOMPARE(Defaults(path).boolValue(QStringLiteral("flag")), std::optional(true));

        // A snapshot taken after the latest change is the newest state, so writing it does reach
        // the file.
        d.setInteger(QStringLiteral("count"), 3, Defaults::Save::later);
        Defaults::write(d.snapshot());
        QCOMPARE(Defaults(path).integer(QStringLiteral("count")), std::optional<qint64>(3));
    }

    void failedWritesAreReportedAndKeptInMemory()
    {
        QTemporaryDir dir;
        // The settings file's place is taken by a folder, so no write can replace it.
        const QString path = dir.filePath(QStringLiteral("d.json"));
        QVERIFY(QDir().mkpath(path));
        Defaults d(path);
        try {
            // The write fails and throws, yet the value stays in memory, as the read after the
            // catch shows; remove and clear throw the same way.
            d.setBool(QStringLiteral("x"), true);
            QFAIL("the failed write was not reported");
        } catch (const AppError &error) {
            QVERIFY2(error.description().startsWith(QStringLiteral("Couldn't save your settings")),
                     qPrintable(error.description()));
        }
        QCOMPARE(d.boolValue(QStringLiteral("x")), std::optional(true));
        QVERIFY_THROWS_EXCEPTION(AppError, d.remove(QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(AppError, d.clear());

        // The folder for the file cannot be made: a plain file stands in its place.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The parent path is a plain file, so creating the folder fails before any write is tried.
        Defaults nested(dir.filePath(QStringLiteral("blocker/d.json")));
        QVERIFY_THROWS_EXCEPTION(AppError, nested.setString(QStringLiteral("y"), QStringLiteral("z")));
        QCOMPARE(nested.string(QStringLiteral("y")), std::optional(QStringLiteral("z")));
    }

    // A settings file that doesn't read is kept beside the new one, and the
    // first write (the sign-in's, at every start) never replaces it.
    void unreadableFileIsKeptAsideAndNeverWrittenOver_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("locked"); // mode 000
        QTest::addColumn<QString>("reason");
        const QByteArray whole = "{\n    \"cloudFolder\": \"/home/ana/Sync\",\n    \"cloudDeleted\": [\"x\"]\n}\n";
        QTest::newRow("trailing comma") << QByteArray("{\"cloudFolder\": \"/home/ana/Sync\",}") << false
                                        << QStringLiteral("It isn't valid JSON (");
        QTest::newRow("cut short") << whole.left(30) << false << QStringLiteral("It isn't valid JSON (");
        QTest::newRow("a list") << QByteArray("[1, 2]") << false
                                << QStringLiteral("It doesn't hold a set of settings.");
        QTest::newRow("mode 000") << whole << true << QStringLiteral("It couldn't be opened (Permission denied).");
    }
    void unreadableFileIsKeptAsideAndNeverWrittenOver()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, locked);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // The directory is opened to every user so that, under the ordinary user's identity, the
        // file can be moved aside and a new one created in it.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                      | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                                      | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        // Mode 000 stops only a non-root reader, which is why the load below runs inside
        // OrdinaryUser.
        if (locked)
            QVERIFY(file.setPermissions({}));

        QString aside;
        {
            const OrdinaryUser user;
            Defaults d(path);
            QVERIFY(!d.contains(QStringLiteral("cloudFolder")));
            // Exactly one set-aside copy must exist, and loadProblem names its full path followed
            // by the reason for the row.
            const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("defaults.json.unreadable-*")}, QDir::Files);
            QCOMPARE(kept.size(), 1);
            aside = dir.filePath(kept.first());
            QVERIFY2(d.loadProblem().startsWith(QStringLiteral("Your settings file couldn't be read, so Corvane started "
                                                               "from the default settings and kept that file as ")
                                                + aside + QStringLiteral(". ") + reason),
                     qPrintable(d.loadProblem()));
            // The first write replaces nothing set aside: a fresh load finds the new file, reads
            // the value and reports no problem.
            d.setString(QStringLiteral("extAgentHostID"), QStringLiteral("urn:uuid:1"));
            QCOMPARE(Defaults(path).string(QStringLiteral("extAgentHostID")), std::optional(QStringLiteral("urn:uuid:1")));
            QVERIFY(Defaults(path).loadProblem().isEmpty());
        }
        // Back under the test's own identity, the copy is given owner read access so the locked
        // row can be read too; its bytes equal the original, so the file was moved, not rewritten.
        QVERIFY(QFile::setPermissions(aside, QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(fileBytes(aside), contents);
    }

    void unreadableFileThatCannotBeMovedIsNotSavedOver()
    {
        // A file of the kernel's own: it reads, isn't JSON and cannot be renamed.
        const QString path = QStringLiteral("/proc/version");
        if (!QFile::exists(path))
            QSKIP("needs /proc");
        const QByteArray before = fileBytes(path);
        // The load reports that it won't save over the file, since renaming it fails. Setting
        // still throws with the message below and keeps the value in memory, and the file's bytes
        // stay unchanged.
        Defaults d(path);
        QVERIFY2(d.loadProblem().contains(QStringLiteral("won't save over it. It isn't valid JSON (")),
                 qPrintable(d.loadProblem()));
        try {
            d.setBool(QStringLiteral("x"), true);
            QFAIL("the write over the unreadable file did not throw");
        } catch (const AppError &error) {
            QCOMPARE(error.description(), QStringLiteral("Your settings weren't saved, because the unreadable settings "
                                                         "file couldn't be moved out of the way."));
        }
        QCOMPARE(d.boolValue(QStringLiteral("x")), std::optional(true));
        QVERIFY_THROWS_EXCEPTION(AppError, d.clear());
        QCOMPARE(fileBytes(path), before);
    }

    void settingsThatLeaveAnUnreadableFileInPlaceNeverWriteOverIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        const QByteArray cut("{\"cloudFolder\": \"/home/ana/Sy");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(cut);
        }
        const auto aside = [&] { return QDir(dir.path()).entryList({QStringLiteral("defaults.json.unreadable-*")}, QDir::Files); };

        // With leaveInPlace no copy is set aside and the message names the file itself; every
        // write then throws rather than replacing it.
        Defaults d(path, Defaults::Unreadable::leaveInPlace);
        QVERIFY2(d.loadProblem().startsWith(QStringLiteral("Your settings file %1 couldn't be read and was left as it is. "
                                                           "It isn't valid JSON (")
                                                .arg(path)),
                 qPrintable(d.loadProblem()));
        QVERIFY(aside().isEmpty());
        try {
            d.setBool(QStringLiteral("x"), true);
            QFAIL("the write over the unreadable file did not throw");
        } catch (const AppError &error) {
            QCOMPARE(error.description(),
                     QStringLiteral("Your settings weren't saved, because the unreadable settings file was left in the way."));
        }
        QVERIFY_THROWS_EXCEPTION(AppError, d.clear());
        QCOMPARE(fileBytes(path), cut);
        QVERIFY(aside().isEmpty());

        // The app's settings set it aside as ever.
        const Defaults app(path);
        // One copy now exists, made by this default-mode load.
        QCOMPARE(aside().size(), 1);
        QVERIFY2(app.loadProblem().contains(QStringLiteral("kept that file as ")), qPrintable(app.loadProblem()));
    }

    void unreadableFileReadsEmpty()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.json"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not json");
        f.close();
        // Text that isn't JSON loads as empty and is moved aside, so the first write succeeds and
        // a fresh load reads it back.
        Defaults d(path);
        QVERIFY(!d.contains(QStringLiteral("x")));
        d.setBool(QStringLiteral("x"), true);
        QCOMPARE(Defaults(path).boolValue(QStringLiteral("x")), std::optional(true));
    }
};

int main(int argc, char **argv)
{
    // Re-run as the writing process of the cross-process test.
    const QByteArray target = qgetenv("CORVANE_DEFAULTS_WRITE");
    // The variable is checked before QCoreApplication exists, and the child returns 0 straight
    // after writing, which the parent's exit-code comparison relies on.
    if (!target.isEmpty()) {
        writeEveryType(QString::fromLocal8Bit(target));
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestDefaults test;
    return QTest::qExec(&test, argc, argv);
}
#include "TestDefaults.moc"
