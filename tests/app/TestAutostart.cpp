/*
 * Tests that the autostart entry writes the program as one quoted `Exec` argument, refuses paths
 * with a line break, reads entries the desktop would skip as switched off, and that `setEnabled`
 * creates missing folders on the way on and removes the file on the way off. Two local helpers
 * write raw entry files and pull the `Exec` value out of generated text.
 */
#include "app/Autostart.h"
#include "base/AppError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;

namespace {

// A failing QVERIFY here returns from this helper only, so the calling test carries on and then
// fails on its own comparison.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives the text after the first "Exec=" line, skipping its five characters, or an empty string
// when there is no such line.
QString execLine(const QString &entry)
{
    for (const QString &line : entry.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Exec=")))
            return line.mid(5);
    }
    return {};
}

} // namespace

class TestAutostart : public QObject {
    Q_OBJECT
private slots:
    // The program is one quoted argument: quoting escapes, then the string
    // escape of the format doubles every backslash, and % is no field code.
    void programIsQuotedAsOneArgument_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << QStringLiteral("/usr/bin/corvane") << QStringLiteral("\"/usr/bin/corvane\"");
        QTest::newRow("space") << QStringLiteral("/opt/My Apps/corvane") << QStringLiteral("\"/opt/My Apps/corvane\"");
        // Worked example: `$` gets one backslash from quoting, and the string escape doubles that,
        // so the file holds two backslashes before it, written as four in this literal.
        QTest::newRow("dollar and back quote") << QStringLiteral("/opt/$x`y`/corvane")
                                               << QStringLiteral("\"/opt/\\\\$x\\\\`y\\\\`/corvane\"");
        QTest::newRow("double quote") << QStringLiteral("/opt/a\"b/corvane")
                                      << QStringLiteral("\"/opt/a\\\\\"b/corvane\"");
        // A lone backslash becomes two from quoting and four after the string escape, shown as
        // eight in the literal.
        QTest::newRow("backslash") << QStringLiteral("/opt/a\\b/corvane")
                                   << QStringLiteral("\"/opt/a\\\\\\\\b/corvane\"");
        QTest::newRow("percent") << QStringLiteral("/opt/100%/corvane") << QStringLiteral("\"/opt/100%%/corvane\"");
    }
    void programIsQuotedAsOneArgument()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(execLine(Autostart::desktopEntry(program)), exec);
    }

    // The line break is refused both when building the entry text and when switching on, and no
    // file is left behind.
    void pathWithALineBreakIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(AppError, Autostart::desktopEntry(QStringLiteral("/opt/a\nExec=evil")));
        QTemporaryDir dir;
        const Autostart autostart(dir.path(), QStringLiteral("/opt/a\nb"));
        QVERIFY_THROWS_EXCEPTION(AppError, autostart.setEnabled(true));
        QVERIFY(!QFile::exists(autostart.entryPath()));
    }

    void entryTheDesktopSkipsCountsAsOff_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("ours") << Autostart::desktopEntry(QStringLiteral("/usr/bin/corvane")).toUtf8() << true;
        QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nType=Application\nExec=corvane\nHidden=true\n")
                                << false;
        QTest::newRow("switched off")
            << QByteArray("[Desktop Entry]\nExec=corvane\nX-GNOME-Autostart-enabled=false\n") << false;
        // Hidden counts only inside the [Desktop Entry] group; in an action group it is ignored
        // and the entry stays on.
        QTest::newRow("hidden in another group")
            << QByteArray("[Desktop Entry]\nExec=corvane\n[Desktop Action x]\nHidden=true\n") << true;
    }
    void entryTheDesktopSkipsCountsAsOff()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, enabled);
        QTemporaryDir dir;
        const Autostart autostart(dir.path());
        writeFile(autostart.entryPath(), entry);
        QCOMPARE(autostart.isEnabled(), enabled);
    }

    // The autostart folder is nested and does not exist yet; switching off with nothing there must
    // not throw, and switching on twice must leave a single readable entry.
    void switchingOnWritesTheFolderAndOffLeavesNothing()
    {
        QTemporaryDir dir;
        const Autostart autostart(dir.filePath(QStringLiteral("config/autostart")), QStringLiteral("/usr/bin/corvane"));
        autostart.setEnabled(false); // nothing there: nothing to do
        autostart.setEnabled(true);
        QVERIFY(autostart.isEnabled());
        QCOMPARE(autostart.entryPath(), dir.filePath(QStringLiteral("config/autostart/corvane.desktop")));
        autostart.setEnabled(true);
        autostart.setEnabled(false);
        QVERIFY(!QFile::exists(autostart.entryPath()));
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "TestAutostart.moc"
