/*
 * Starts the built program in each of its command-line modes through a ProgramFixture and checks
 * what it prints on standard output and standard error, its exit code, and the files it writes,
 * keeps or leaves alone. Research runs reach the web only through LocalSite, a loopback server set
 * as the program's HTTP proxy, which records each request line it receives. The helpers in the
 * anonymous namespace build a run's environment with its own temporary folder and read or write
 * whole files for the checks. Data-driven slots pair a `_data` function that adds rows with the
 * slot of the same name that fetches them. The last two slots call the formatting functions
 * directly, without starting the program.
 */
#include "ProgramRuns.h"
#include "model/Defaults.h"
#include "model/Store.h"
#include "shell/HeadlessModes.h"
#include "ui/theme/Theme.h"

#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <chrono>

using namespace corvane;
using namespace corvane::testing;

namespace {

// A web site on the loopback interface, reached as the program's web proxy:
// the program asks for a site by a name the homepage rule accepts, no name is
// looked up, and nothing leaves this machine. With a pace, the page goes out in
// pieces of no given length, one every `pace`, and never ends.
class LocalSite : public QObject {
public:
    // The server listens on the loopback address at a port the system picks, and environment()
    // reads that port back. Every pending connection is wired at once, so its bytes go to read().
    // A socket deletes itself when the peer disconnects, which also deletes any trickle timer
    // parented to it.
    explicit LocalSite(QByteArray page, std::chrono::milliseconds pace = {})
        : m_page(std::move(page))
        , m_pace(pace)
    {
        QVERIFY(server.listen(QHostAddress::LocalHost));
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // The loop drains the whole queue, because one newConnection signal can stand for
            // several connections.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                // The socket is the context object, so this connection goes away when the socket
                // is deleted.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // The run's environment, with every web request sent here (and no desktop's proxy settings read).
    QProcessEnvironment environment(QProcessEnvironment env) const
    {
        // Both spellings of each proxy variable are cleared. That includes no_proxy, which could
        // otherwise exempt the test host and send the request around this server.
        for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                                 "no_proxy", "NO_PROXY", "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                 "KDE_FULL_SESSION"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("http_proxy"), QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
        return env;
    }

    // Public so the tests can read the port and check what was asked for.
    QTcpServer server;
    // The first line of each complete request, in arrival order.
    QList<QByteArray> requestLines;

private:
    // Bytes collect in the socket's "request" property, because readyRead can deliver the headers
    // in several parts. Nothing is answered until the blank line that ends the headers has
    // arrived, and any request body is ignored.
    void read(QTcpSocket *socket)
    {
        QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        if (!request.contains("\r\n\r\n"))
            return;
        requestLines.append(request.left(request.indexOf("\r\n")));
        // With no pace the whole page goes out at once, marked Connection: close.
        // disconnectFromHost then closes the socket once the pending bytes are written.
        if (m_pace == std::chrono::milliseconds{}) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n\r\n"
                          + m_page);
            socket->disconnectFromHost();
            return;
        }
        // Chunked encoding gives no length, and no closing zero-size chunk is ever sent, so the
        // client never sees the response end.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nTransfer-Encoding: chunked\r\n\r\n");
        // Parented to the socket, the timer stops and is deleted together with it.
        auto *trickle = new QTimer(socket);
        // Each tick sends a one-byte chunk: the hex size "1", CRLF, one byte, CRLF. The index
        // wraps around the page, so for an 80-byte page the 81st tick sends the first byte again.
        connect(trickle, &QTimer::timeout, socket, [socket, page = m_page, sent = qsizetype(0)]() mutable {
            socket->write("1\r\n" + page.mid(sent++ % page.size(), 1) + "\r\n");
        });
        trickle->start(m_pace);
    }

    QByteArray m_page;
    std::chrono::milliseconds m_pace;
};

// Whether the text holds a control character other than a line feed or a tab.
bool holdsControlCharacters(const QString &text)
{
    // Other_Control is the Unicode Cc category, which includes ESC (27) and BEL (7) as well as
    // line feed and tab; those last two are then let through.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control && c != u'\n' && c != u'\t';
    });
}

// The environment of a render run, with a temporary folder of the test's own.
QString temporaryFolder(const ProgramFixture &f)
{
    // A folder named tmp under the fixture's path, so tests can list it after a run.
    return f.path(QStringLiteral("tmp"));
}

// The folder is made before the run, and TMPDIR points there, so the scratch files the program
// makes can be checked afterwards.
QProcessEnvironment renderEnvironment(const ProgramFixture &f)
{
    QDir().mkpath(temporaryFolder(f));
    QProcessEnvironment env = f.environment();
    env.insert(QStringLiteral("TMPDIR"), temporaryFolder(f));
    return env;
}

// A file that can't be opened gives an empty array, so a missing file compares equal to an empty
// one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate lets shorter content replace the whole file. The result is true only if the file opened
// and every byte was written.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Name and brand get the same text; every other field keeps its default.
Project project(const QString &name)
{
    Project p;
    p.name = name;
    p.brand = name;
    return p;
}

} // namespace

class TestHeadlessModes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Runs once before any slot and stops everything early if there is no executable to start,
        // since every run below starts it.
        QVERIFY2(QFileInfo(ProgramFixture::program()).isExecutable(), "CORVANE_PROGRAM names no program");
    }

    void widgetCheckOnAnEmptyStoreCountsNoBrand()
    {
        // With no projects file the check still writes a snapshot, reports zero brands and prints
        // nothing on standard error.
        ProgramFixture f;
        const ProgramRun run = f.run({QStringLiteral("--widget-check")});
        const QString snapshot = QDir(f.dataHome()).filePath(QStringLiteral("Q2TTWX7PLN.com.ostenwhyte.corvane/widget.json"));
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QStringLiteral("widget snapshot at %1: 0 brand(s)\n").arg(snapshot));
        QCOMPARE(run.exitCode, 0);
        QVERIFY(QFileInfo::exists(snapshot));
    }

    void widgetCheckCountsTheStoredBrands()
    {
        ProgramFixture f;
        {
            // The store lives in an inner block, so it is gone before the program opens the same
            // file.
            Store store(f.projectsFile());
            store.add(project(QStringLiteral("Acme")));
            store.add(project(QStringLiteral("Globex")));
        }
        const ProgramRun run = f.run({QStringLiteral("--widget-check")});
        QCOMPARE(run.err, QString());
        // Only the tail is checked here; the snapshot path in front of it is covered by the
        // empty-store test.
        QVERIFY2(run.out.endsWith(QStringLiteral(": 2 brand(s)\n")), qPrintable(run.out));
        QCOMPARE(run.exitCode, 0);
    }

    void aFailingModePrintsOnlyItsFailure()
    {
        // The snapshot's place is taken by a folder: nothing can be written there or read back.
        ProgramFixture f;
        const QString snapshot = QDir(f.dataHome()).filePath(QStringLiteral("Q2TTWX7PLN.com.ostenwhyte.corvane/widget.json"));
        // A folder made at the snapshot's own path.
        QVERIFY(QDir().mkpath(snapshot));
        const ProgramRun run = f.run({QStringLiteral("--widget-check")});
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, QStringLiteral("FAIL: No snapshot in %1\n").arg(snapshot));
        QCOMPARE(run.exitCode, 1);
    }

    // A mode that can't read the projects file leaves it where it is, says why and fails; the app's
    // next start sets it aside and says where it went.
    void aModeLeavesAProjectsFileItCantReadToTheApp_data()
    {
        // Each row is a complete argument list; in the research row the website text is not a URL.
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("widget check") << QStringList{QStringLiteral("--widget-check")};
        QTest::newRow("research") << QStringList{QStringLiteral("--research"), QStringLiteral("not a site")};
    }

    void aModeLeavesAProjectsFileItCantReadToTheApp()
    {
        QFETCH(QStringList, arguments);
        ProgramFixture f;
        {
            Store store(f.projectsFile());
            store.add(project(QStringLiteral("Acme")));
            store.add(project(QStringLiteral("Globex")));
        }
        // A good first run writes a snapshot, so the test can later check that the failing run
        // left it untouched.
        QCOMPARE(f.run({QStringLiteral("--widget-check")}).exitCode, 0);
        const QString snapshotPath = QDir(f.dataHome()).filePath(QStringLiteral("Q2TTWX7PLN.com.ostenwhyte.corvane/widget.json"));
        const QByteArray snapshot = readAll(snapshotPath);
        QVERIFY(snapshot.contains("Globex"));
        const QByteArray whole = readAll(f.projectsFile());
        // Cutting to 200 bytes, and checking the file was longer, leaves truncated JSON that can't
        // be parsed.
        const QByteArray cut = whole.left(200);
        QVERIFY(cut.size() < whole.size());
        QVERIFY(writeAll(f.projectsFile(), cut));

        const ProgramRun run = f.run(arguments);
        QCOMPARE(run.out, QString());
        const QString lead = QStringLiteral("FAIL: Your projects file %1 couldn't be read and was left as it is. "
                                            "The data is not valid JSON (")
                                 .arg(f.projectsFile());
        // The reason inside the parentheses varies, so only the lead is compared, plus exactly one
        // line ending in a newline.
        QVERIFY2(run.err.startsWith(lead) && run.err.count(u'\n') == 1 && run.err.endsWith(u'\n'), qPrintable(run.err));
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(readAll(f.projectsFile()), cut);
        // The file's folder holds nothing but projects.json: the failing mode set no copy aside.
        QCOMPARE(QDir(QFileInfo(f.projectsFile()).absolutePath()).entryList(QDir::Files), QStringList{QStringLiteral("projects.json")});
        QCOMPARE(readAll(snapshotPath), snapshot);
        // The failing run creates no settings file either.
        QVERIFY(!QFileInfo::exists(f.settingsFile()));

        // The app's next start finds the file as it was, sets it aside and says where.
        Store next(f.projectsFile());
        const QStringList aside =
            QDir(QFileInfo(f.projectsFile()).absolutePath()).entryList({QStringLiteral("projects.json.unreadable-*")});
        // Exactly one file must match projects.json.unreadable-*, it must hold the cut bytes, and
        // the load problem must name its path.
        QCOMPARE(aside.size(), 1);
        const QString asidePath = QDir(QFileInfo(f.projectsFile()).absolutePath()).filePath(aside.first());
        QCOMPARE(readAll(asidePath), cut);
        QVERIFY2(next.loadProblem().contains(QStringLiteral("kept that file as ") + asidePath), qPrintable(next.loadProblem()));
    }

    // The research builds the app's model over the user's settings too: a settings file it can't
    // read is left to the app in the same way.
    void researchLeavesASettingsFileItCantReadToTheApp()
    {
        ProgramFixture f;
        // An unterminated JSON object, written before any run. The folder is made first because
        // the fixture may not have created it.
        const QByteArray cut("{\"chatGPTModel\": \"gpt-5\", \"webSe");
        QVERIFY(QDir().mkpath(QFileInfo(f.settingsFile()).absolutePath()));
        QVERIFY(writeAll(f.settingsFile(), cut));

        const ProgramRun run = f.run({QStringLiteral("--research"), QStringLiteral("not a site")});
        QCOMPARE(run.out, QString());
        const QString lead = QStringLiteral("FAIL: Your settings file %1 couldn't be read and was left as it is. "
                                            "It isn't valid JSON (")
                                 .arg(f.settingsFile());
        QVERIFY2(run.err.startsWith(lead) && run.err.count(u'\n') == 1 && run.err.endsWith(u'\n'), qPrintable(run.err));
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(readAll(f.settingsFile()), cut);
        // The settings folder holds only defaults.json: no copy was set aside by the run.
        QCOMPARE(QDir(QFileInfo(f.settingsFile()).absolutePath()).entryList(QDir::Files), QStringList{QStringLiteral("defaults.json")});

        // The app's next start finds the file as it was, sets it aside and says where.
        const Defaults next(f.settingsFile());
        const QStringList aside =
            QDir(QFileInfo(f.settingsFile()).absolutePath()).entryList({QStringLiteral("defaults.json.unreadable-*")});
        QCOMPARE(aside.size(), 1);
        const QString asidePath = QDir(QFileInfo(f.settingsFile()).absolutePath()).filePath(aside.first());
        QCOMPARE(readAll(asidePath), cut);
        QVERIFY2(next.loadProblem().contains(QStringLiteral("kept that file as ") + asidePath), qPrintable(next.loadProblem()));
    }

    void theProbeSaysWhyTheCloudModelIsUnavailableThenFails()
    {
        ProgramFixture f;
        // The reason appears twice: as the availability line on standard output and as the failure
        // on standard error, with exit code 1.
        const ProgramRun run = f.run({QStringLiteral("--probe-apple")});
        QCOMPARE(run.out, QStringLiteral("availability: No on-device model is available on this computer.\n"));
        QCOMPARE(run.err, QStringLiteral("FAIL: No on-device model is available on this computer.\n"));
        QCOMPARE(run.exitCode, 1);
    }

    void theProgramNamesNoPartOfAnotherPlatform()
    {
        // Code signing and app groups exist elsewhere only; the program holds its texts in UTF-16.
        QFile program(ProgramFixture::program());
        QVERIFY(program.open(QIODevice::ReadOnly));
        const QByteArray bytes = program.readAll();
        const auto holds = [&](const QString &words) {
            // Builds the UTF-16 code units of the words as raw bytes in host order, two per
            // character (so "App" is 6 bytes), and searches the binary for them.
            return bytes.contains(QByteArray(reinterpret_cast<const char *>(words.utf16()), words.size() * 2));
        };
        // The positive search first proves the method finds a text known to be in the program, so
        // the two absent results below mean something.
        QVERIFY(holds(QStringLiteral("No snapshot in the shared folder")));
        for (const QString &words : {QStringLiteral("App Group"), QStringLiteral("entitlement")})
            QVERIFY2(!holds(words), qPrintable(words));
    }

    void researchPrintsTheProfileBlock_data()
    {
        // Whether --on-device is passed, and the problem line expected at the end of the block.
        QTest::addColumn<bool>("onDevice");
        QTest::addColumn<QString>("problem");
        // No assistant: the draft says what to connect.
        QTest::newRow("with the app's model")
            << false << QStringLiteral("Connect ChatGPT or add an API key to research competitors and prompts.");
        // The route asks no assistant, whatever keys there are: it says the model is missing.
        QTest::newRow("on the device") << true << QStringLiteral("No on-device model is available on this computer.");
    }

    void researchPrintsTheProfileBlock()
    {
        QFETCH(bool, onDevice);
        QFETCH(QString, problem);
        ProgramFixture f;
        // The site's name carries terminal commands: a colour and a bell.
        LocalSite site("<html><head><title>Anvils for everyone</title><meta property=\"og:site_name\" "
                       "content=\"Acme&#27;[31m Anvils&#7;\"></head><body>Anvils.</body></html>");
        QStringList arguments{QStringLiteral("--research"), QStringLiteral("http://anvils.test/")};
        if (onDevice)
            arguments.append(QStringLiteral("--on-device"));
        const ProgramRun run = f.run(arguments, site.environment(f.environment()));
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        // Exactly one request, in proxy form, shows the page came from this server and nothing
        // else was fetched.
        QCOMPARE(site.requestLines, QList<QByteArray>{"GET http://anvils.test/ HTTP/1.1"});
        // The failure message percent-encodes the output, except spaces and newlines, so any
        // control character shows up readably in the log.
        QVERIFY2(!holdsControlCharacters(run.out), qPrintable(run.out.toUtf8().toPercentEncoding(" \n")));
        // No assistant and no on-device model: a bare draft named after the page, that says why.
        QCOMPARE(run.out.split(u'\n'),
                 (QStringList{QStringLiteral("source: none"), QStringLiteral("brand: Acme[31m Anvils []"),
                              QStringLiteral("summary: -"), QStringLiteral("competitors: []"),
                              QStringLiteral("problem: ") + problem, QString()}));
        // Only the research through the model reads the user's settings and sign-in.
        QCOMPARE(QFileInfo::exists(f.settingsFile()), !onDevice);
    }

    // A site that sends its page a piece a second, with no length given, keeps every transfer
    // alive: the research ends at the fetch's deadline, says so, and the program ends well.
    void researchOfASiteThatNeverFinishesEndsAtTheDeadline_data()
    {
        QTest::addColumn<bool>("onDevice");
        QTest::addColumn<QString>("problem");
        // Without on-device, the timeout problem comes first and the text about what to connect
        // follows on the same line.
        QTest::newRow("with the app's model")
            << false
            << QStringLiteral("Couldn't read the site: The request timed out. Connect ChatGPT or add an API key to "
                              "research competitors and prompts.");
        QTest::newRow("on the device") << true << QStringLiteral("No on-device model is available on this computer.");
    }

    void researchOfASiteThatNeverFinishesEndsAtTheDeadline()
    {
        QFETCH(bool, onDevice);
        QFETCH(QString, problem);
        ProgramFixture f;
        // A one-second pace over a short page: the response keeps trickling until the program
        // gives up.
        LocalSite site("<html><head><title>Anvils for everyone</title></head><body>Anvils.</body></html>",
                       std::chrono::seconds(1));
        QStringList arguments{QStringLiteral("--research"), QStringLiteral("http://anvils.test/")};
        if (onDevice)
            arguments.append(QStringLiteral("--on-device"));
        const ProgramRun run = f.run(arguments, site.environment(f.environment()));
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.split(u'\n'),
                 (QStringList{QStringLiteral("source: none"), QStringLiteral("brand: Anvils []"),
                              QStringLiteral("summary: -"), QStringLiteral("competitors: []"),
                              QStringLiteral("problem: ") + problem, QString()}));
    }

    // A website on this machine or a local network is refused before anything is
    // asked of the network, even with a proxy that would reach it.
    void researchRefusesASiteOffThePublicInternet_data()
    {
        QTest::addColumn<QString>("website");
        QTest::addColumn<bool>("onDevice");
        QTest::newRow("loopback") << "http://127.0.0.10:8081" << false;
        QTest::newRow("local network") << "http://192.168.7.20:8082" << false;
        QTest::newRow("local network, on the device") << "http://192.168.7.20:8082" << true;
    }

    void researchRefusesASiteOffThePublicInternet()
    {
        QFETCH(QString, website);
        QFETCH(bool, onDevice);
        ProgramFixture f;
        LocalSite site("<html><head><title>Router admin</title></head><body>Page text</body></html>");
        QStringList arguments{QStringLiteral("--research"), website};
        if (onDevice)
            arguments.append(QStringLiteral("--on-device"));
        const ProgramRun run = f.run(arguments, site.environment(f.environment()));
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        // No request reached the proxy at all.
        QCOMPARE(site.requestLines, QList<QByteArray>());
        QVERIFY2(!run.out.contains(QStringLiteral("Router")), qPrintable(run.out));
        // The problem wording is checked only on the model route; the on-device row checks only
        // that nothing was fetched or printed from the page.
        if (!onDevice)
            QVERIFY2(run.out.contains(QStringLiteral("problem: Couldn't read the site: ") + QUrl(website).host()
                                      + QStringLiteral(" isn't on the public internet, so Corvane doesn't read it. ")),
                     qPrintable(run.out));
    }

    void theHostIdentifierIsStoredOnceAndKept()
    {
        ProgramFixture f;
        const QStringList arguments{QStringLiteral("--research"), QStringLiteral("not a site")};
        QCOMPARE(f.run(arguments).exitCode, 0);
        // The value is optional-like: tested for presence, then dereferenced.
        const auto first = Defaults(f.settingsFile()).string(QStringLiteral("extAgentHostID"));
        QVERIFY(first);
        // \A and \z anchor the whole text: a urn:uuid prefix, then lowercase hex in 8-4-4-4-12
        // groups.
        QVERIFY2(QRegularExpression(QStringLiteral("\\Aurn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\z"))
                     .match(*first)
                     .hasMatch(),
                 qPrintable(*first));
        QCOMPARE(f.run(arguments).exitCode, 0);
        // The second run must keep the stored value rather than make a new one.
        QCOMPARE(Defaults(f.settingsFile()).string(QStringLiteral("extAgentHostID")), first);
    }

    void renderViewsWritesTheSixScreensInOrder_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void renderViewsWritesTheSixScreensInOrder()
    {
        QFETCH(bool, dark);
        ProgramFixture f;
        // The output folder exists beforehand; a missing one makes the mode fail, as a later test
        // shows.
        const QString out = f.path(QStringLiteral("shots"));
        QVERIFY(QDir().mkpath(out));
        QStringList arguments{QStringLiteral("--render-views"), out};
        if (dark)
            arguments.append(QStringLiteral("--dark"));
        const ProgramRun run = f.run(arguments, renderEnvironment(f));
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);

        // Dark runs insert "-dark" before the extension, as in briefing-dark.png.
        const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral(".png");
        const QStringList names{QStringLiteral("briefing"), QStringLiteral("matrix"), QStringLiteral("evidence"),
                                QStringLiteral("menubar"), QStringLiteral("prompts"), QStringLiteral("widgets")};
        QStringList lines;
        for (const QString &name : names)
            lines.append(QStringLiteral("wrote ") + out + u'/' + name + suffix);
        // The output must be exactly one "wrote" line per screen, in this order, with a final
        // newline.
        QCOMPARE(run.out, lines.join(u'\n') + u'\n');
        // Six files and no others in the folder.
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), names.size());

        // A zero dimension is not checked. menubar has no entry, so value() returns QSize(), which
        // is (-1, -1), and neither of its dimensions is checked.
        const QHash<QString, QSize> sizes{{QStringLiteral("briefing"), QSize(2360, 0)},
                                          {QStringLiteral("matrix"), QSize(2200, 0)},
                                          {QStringLiteral("evidence"), QSize(2472, 1392)},
                                          {QStringLiteral("prompts"), QSize(1800, 0)},
                                          {QStringLiteral("widgets"), QSize(2012, 884)}};
        for (const QString &name : names) {
            const QImage image(out + u'/' + name + suffix);
            QVERIFY2(!image.isNull(), qPrintable(name));
            const QSize expected = sizes.value(name);
            if (expected.width() > 0)
                QCOMPARE(image.width(), expected.width());
            if (expected.height() > 0)
                QCOMPARE(image.height(), expected.height());
            // Every image still needs some height, whether or not it was compared above.
            QVERIFY2(image.height() > 0, qPrintable(name));
        }
        // The screens stand on the window background of the chosen appearance, the widgets on the
        // desktop blue in both.
        const QColor background = dark ? Theme::background.dark() : Theme::background.light();
        for (const QString &name : {QStringLiteral("briefing"), QStringLiteral("matrix"), QStringLiteral("evidence")})
            QCOMPARE(QImage(out + u'/' + name + suffix).pixelColor(2, 2), background);
        // The widgets picture uses this fixed colour whatever the appearance.
        QCOMPARE(QImage(out + QStringLiteral("/widgets") + suffix).pixelColor(2, 2), QColor(143, 174, 198));
        // Drawn over scratch files only: nothing of the user's projects or settings is made.
        QVERIFY(!QFileInfo::exists(f.projectsFile()));
        QVERIFY(!QFileInfo::exists(f.settingsFile()));
    }

    void renderSampleAndIconHaveTheirSizes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("corner");
        // The icon rows expect this corner colour in both appearances.
        const QColor sky(214, 234, 248);
        QTest::newRow("sample") << QStringList{QStringLiteral("--render-sample")} << QSize(2000, 0) << Theme::background.light();
        QTest::newRow("sample, dark") << QStringList{QStringLiteral("--render-sample"), QStringLiteral("--dark")}
                                      << QSize(2000, 0) << Theme::background.dark();
        QTest::newRow("icon") << QStringList{QStringLiteral("--render-icon")} << QSize(1024, 1024) << sky;
        // The icon has one appearance.
        QTest::newRow("icon, dark") << QStringList{QStringLiteral("--render-icon"), QStringLiteral("--dark")}
                                    << QSize(1024, 1024) << sky;
    }

    void renderSampleAndIconHaveTheirSizes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QSize, size);
        QFETCH(QColor, corner);
        ProgramFixture f;
        const QString file = f.path(QStringLiteral("picture.png"));
        // The output file goes right after the mode flag, giving, for example, {"--render-sample",
        // file, "--dark"}.
        arguments.insert(1, file);
        const ProgramRun run = f.run(arguments, renderEnvironment(f));
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QStringLiteral("wrote ") + file + u'\n');
        QCOMPARE(run.exitCode, 0);
        const QImage image(file);
        QCOMPARE(image.width(), size.width());
        // A height of 0 leaves the sample's height free, but it must still exceed 1000 pixels.
        if (size.height() > 0)
            QCOMPARE(image.height(), size.height());
        QVERIFY(image.height() > 1000);
        QCOMPARE(image.pixelColor(2, 2), corner);
    }

    void thePicturesAreTheSameInAnyLocaleAndTimeZone()
    {
        ProgramFixture f;
        QStringList written;
        // Two runs differ in both locale and time zone; LC_ALL is set as well because it overrides
        // LANG.
        for (const auto &[language, zone] : {std::pair("C.UTF-8", "UTC"), std::pair("de_DE.UTF-8", "Asia/Kolkata")}) {
            QProcessEnvironment env = renderEnvironment(f);
            env.insert(QStringLiteral("LANG"), QString::fromLatin1(language));
            env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(language));
            env.insert(QStringLiteral("TZ"), QString::fromLatin1(zone));
            // Each run gets its own folder, named after the zone with slashes replaced: "UTC" and
            // "Asia-Kolkata".
            const QString out = f.path(QString::fromLatin1(zone).replace(u'/', u'-'));
            QVERIFY(QDir().mkpath(out));
            const ProgramRun run = f.run({QStringLiteral("--render-views"), out}, env);
            QCOMPARE(run.exitCode, 0);
            written.append(out);
        }
        // The briefing's date line and the evidence's check dates are the ones that would move.
        for (const QString &name : {QStringLiteral("briefing.png"), QStringLiteral("evidence.png"), QStringLiteral("widgets.png")})
            QVERIFY2(QImage(QDir(written[0]).filePath(name)) == QImage(QDir(written[1]).filePath(name)), qPrintable(name));
    }

    void aPictureThatCantBeWrittenFailsAndLeavesNoFile_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        // No "missing" folder exists in the fixture. The views row expects the failure to name the
        // first screen's file inside it.
        QTest::newRow("sample") << QStringList{QStringLiteral("--render-sample"), QStringLiteral("missing/out.png")}
                                << QStringLiteral("missing/out.png");
        QTest::newRow("views") << QStringList{QStringLiteral("--render-views"), QStringLiteral("missing")}
                               << QStringLiteral("missing/briefing.png");
        QTest::newRow("icon") << QStringList{QStringLiteral("--render-icon"), QStringLiteral("missing/icon.png")}
                              << QStringLiteral("missing/icon.png");
    }

    void aPictureThatCantBeWrittenFailsAndLeavesNoFile()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        ProgramFixture f;
        const ProgramRun run = f.run(arguments, renderEnvironment(f));
        QCOMPARE(run.out, QString());
        // The file appears between curly quotes, U+201C and U+201D.
        QVERIFY2(run.err.startsWith(QStringLiteral("FAIL: Couldn't write the image \u201C%1\u201D (").arg(file)), qPrintable(run.err));
        // One line, ending in ")." and a newline.
        QVERIFY2(run.err.endsWith(QStringLiteral(").\n")) && run.err.count(u'\n') == 1, qPrintable(run.err));
        QCOMPARE(run.exitCode, 1);
        // The check for a leftover file looks under the fixture's path, where the relative name
        // resolves for the run.
        QVERIFY(!QFileInfo::exists(f.path(file)));
    }

    void anEmptyFolderIsRefusedAsAMissingOneIs()
    {
        ProgramFixture f;
        // Joined as text, an empty folder would put the screens into the file system's root: any
        // that a run leaves there are taken away again.
        QStringList inRoot;
        // Before the run, the test checks that none of these root files exists yet, so the cleanup
        // can never remove a file the test did not cause.
        for (const QString &name : {QStringLiteral("briefing"), QStringLiteral("matrix"), QStringLiteral("evidence"),
                                    QStringLiteral("menubar"), QStringLiteral("prompts"), QStringLiteral("widgets")}) {
            inRoot.append(u'/' + name + QStringLiteral(".png"));
            QVERIFY2(!QFileInfo::exists(inRoot.last()), qPrintable(inRoot.last()));
        }
        // The guard runs when the slot is left, including early returns after a failed QCOMPARE.
        const auto removeStrays = qScopeGuard([&] {
            for (const QString &path : inRoot)
                QFile::remove(path);
        });

        const ProgramRun missing = f.run({QStringLiteral("--render-views"), QStringLiteral("missing")}, renderEnvironment(f));
        QCOMPARE(missing.exitCode, 1);
        // The empty folder is passed as an empty argument.
        const ProgramRun empty = f.run({QStringLiteral("--render-views"), QString()}, renderEnvironment(f));
        QCOMPARE(empty.out, QString());
        // The empty folder's error must equal the missing folder's error with the path swapped:
        // "missing/briefing.png" becomes "/briefing.png".
        QCOMPARE(empty.err, QString(missing.err).replace(QStringLiteral("missing/briefing.png"), QStringLiteral("/briefing.png")));
        QCOMPARE(empty.exitCode, 1);
        for (const QString &path : inRoot)
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    }

    void aWriteCutShortKeepsTheFileThatWasThere()
    {
        // The disk fills up halfway through the picture: a shell limits the size of any file the
        // program writes, well below the picture's, and lets the write fail rather than the program.
        ProgramFixture f;
        const QString file = f.path(QStringLiteral("sample.png"));
        {
            // The earlier content must survive the failed write byte for byte.
            QFile earlier(file);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("the picture drawn before");
        }
        // In bash, ulimit -f counts 1024-byte blocks, so any file is capped at 102400 bytes.
        // Ignoring SIGXFSZ makes an oversize write return an error instead of killing the process,
        // and that ignored disposition survives exec. "$0" is the program path, the first argument
        // after the -c script, and "$@" holds the rest.
        const ProgramRun run = f.runProgram(
            QStringLiteral("/bin/bash"),
            {QStringLiteral("-c"), QStringLiteral("ulimit -f 100 && trap '' XFSZ && exec \"$0\" \"$@\""),
             ProgramFixture::program(), QStringLiteral("--render-sample"), file},
            renderEnvironment(f));
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith(QStringLiteral("FAIL: Couldn't write the image")), qPrintable(run.err));
        QCOMPARE(run.exitCode, 1);
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("the picture drawn before"));
        // Nothing half-written is left beside it either.
        QCOMPARE(QDir(f.dir.path()).entryList({QStringLiteral("sample.png*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("sample.png")});
    }

    void theScratchFilesGoWhenTheToolEnds_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // "." writes into the run's working directory; the failing rows use a folder that doesn't
        // exist.
        QTest::newRow("views written") << QStringList{QStringLiteral("--render-views"), QStringLiteral(".")} << 0;
        QTest::newRow("views failing") << QStringList{QStringLiteral("--render-views"), QStringLiteral("missing")} << 1;
        QTest::newRow("sample written") << QStringList{QStringLiteral("--render-sample"), QStringLiteral("s.png")} << 0;
        QTest::newRow("sample failing") << QStringList{QStringLiteral("--render-sample"), QStringLiteral("missing/s.png")} << 1;
    }

    void theScratchFilesGoWhenTheToolEnds()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        ProgramFixture f;
        const ProgramRun run = f.run(arguments, renderEnvironment(f));
        QCOMPARE(run.exitCode, exitCode);
        // The TMPDIR folder must be empty after both successful and failing runs, hidden entries
        // included.
        QCOMPARE(QDir(temporaryFolder(f)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    void anInterruptedToolStopsAndRemovesItsScratchFiles()
    {
        ProgramFixture f;
        // The process is started by hand rather than through the fixture, because the test signals
        // it partway through.
        QProcess process;
        process.setProcessEnvironment(renderEnvironment(f));
        process.setWorkingDirectory(f.dir.path());
        // The spy is attached before start, so the finished signal can't be missed.
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(ProgramFixture::program(), {QStringLiteral("--render-views"), QStringLiteral(".")});
        QVERIFY(process.waitForStarted());
        // Stopped as a terminal's Ctrl+C or a plain kill would, once the first screen is out.
        QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine() || process.state() == QProcess::NotRunning, 60000);
        QCOMPARE(process.readLine(), QByteArray("wrote ./briefing.png\n"));
        // On Unix terminate sends SIGTERM. The checks below expect a normal exit with code 1, so
        // the program must catch the signal and end on its own.
        process.terminate();
        QVERIFY(finished.wait(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(process.readAllStandardError(), QByteArray("FAIL: Rendering was stopped.\n"));
        // widgets is the last screen, so it must never have been written.
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("widgets.png"))));
        QCOMPARE(QDir(temporaryFolder(f)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    void profileLinesFollowTheBlockForm()
    {
        BrandProfile profile;
        profile.brand = QStringLiteral("Acme");
        // The second alias holds a quote and a backslash. The listing must escape them as \" and
        // \\, which in the C++ literal below take three and four backslashes.
        profile.aliases = {QStringLiteral("ACME Corp"), QStringLiteral("say \"hi\"\\now")};
        profile.summary = QStringLiteral("Anvils for everyone.");
        profile.competitors = {QStringLiteral("Globex")};
        profile.prompts = {QStringLiteral("best anvils #category"), QStringLiteral("anvil prices")};
        profile.source = QStringLiteral("ChatGPT");
        // Prompts follow the competitors, each indented two spaces, with no header line. There is
        // no problem line while the problem is empty.
        QCOMPARE(HeadlessModes::profileLines(profile),
                 (QStringList{QStringLiteral("source: ChatGPT"),
                              QStringLiteral("brand: Acme [\"ACME Corp\", \"say \\\"hi\\\"\\\\now\"]"),
                              QStringLiteral("summary: Anvils for everyone."), QStringLiteral("competitors: [\"Globex\"]"),
                              QStringLiteral("  best anvils #category"), QStringLiteral("  anvil prices")}));

        profile.problem = QStringLiteral("Couldn't read the site.");
        profile.prompts.clear();
        // With a problem set and no prompts, the problem becomes the last line.
        QCOMPARE(HeadlessModes::profileLines(profile).last(), QStringLiteral("problem: Couldn't read the site."));
    }

    void listsEscapeWhatWouldBreakALine()
    {
        // An empty list prints as "[]". Newline and tab become \n and \t inside the quotes, so one
        // entry always stays on one line.
        QCOMPARE(HeadlessModes::listText({}), QStringLiteral("[]"));
        QCOMPARE(HeadlessModes::listText({QStringLiteral("a\nb\tc")}), QStringLiteral("[\"a\\nb\\tc\"]"));
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, giving LocalSite's server, QSignalSpy and the
// QTRY wait an event loop without any GUI.
QTEST_GUILESS_MAIN(TestHeadlessModes)
#include "TestHeadlessModes.moc"
