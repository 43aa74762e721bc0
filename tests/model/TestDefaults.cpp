#include "model/AppError.h"
#include "model/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;

namespace {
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

    void wrongTypeFallsBack()
    {
        QTemporaryDir dir;
        Defaults d(dir.filePath(QStringLiteral("d.json")));
        d.setString(QStringLiteral("webSearch"), QStringLiteral("no"));
        QCOMPARE(d.boolValue(QStringLiteral("webSearch"), true), true);
        QCOMPARE(d.integer(QStringLiteral("webSearch"), 7), qint64(7));
        QCOMPARE(d.string(QStringLiteral("absent"), QStringLiteral("gpt")), QStringLiteral("gpt"));
    }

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

    void failedWritesAreReportedAndKeptInMemory()
    {
        QTemporaryDir dir;
        // The settings file's place is taken by a folder, so no write can replace it.
        const QString path = dir.filePath(QStringLiteral("d.json"));
        QVERIFY(QDir().mkpath(path));
        Defaults d(path);
        try {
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
        Defaults nested(dir.filePath(QStringLiteral("blocker/d.json")));
        QVERIFY_THROWS_EXCEPTION(AppError, nested.setString(QStringLiteral("y"), QStringLiteral("z")));
        QCOMPARE(nested.string(QStringLiteral("y")), std::optional(QStringLiteral("z")));
    }

    void unreadableFileReadsEmpty()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.json"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not json");
        f.close();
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
    if (!target.isEmpty()) {
        writeEveryType(QString::fromLocal8Bit(target));
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestDefaults test;
    return QTest::qExec(&test, argc, argv);
}
#include "TestDefaults.moc"
