#include "ProgramRuns.h"
#include "model/Defaults.h"
#include "model/Store.h"
#include "shell/HeadlessModes.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

using namespace corvane;
using namespace corvane::testing;

namespace {

// A web site on the loopback interface, reached as the program's web proxy:
// the program asks for a site by a name the homepage rule accepts, no name is
// looked up, and nothing leaves this machine.
class LocalSite : public QObject {
public:
    explicit LocalSite(QByteArray page)
        : m_page(std::move(page))
    {
        QVERIFY(server.listen(QHostAddress::LocalHost));
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // The run's environment, with every web request sent here (and no desktop's proxy settings read).
    QProcessEnvironment environment(QProcessEnvironment env) const
    {
        for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                                 "no_proxy", "NO_PROXY", "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                 "KDE_FULL_SESSION"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("http_proxy"), QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
        return env;
    }

    QTcpServer server;
    QList<QByteArray> requestLines;

private:
    void read(QTcpSocket *socket)
    {
        QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        if (!request.contains("\r\n\r\n"))
            return;
        requestLines.append(request.left(request.indexOf("\r\n")));
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n\r\n" + m_page);
        socket->disconnectFromHost();
    }

    QByteArray m_page;
};

// Whether the text holds a control character other than a line feed or a tab.
bool holdsControlCharacters(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control && c != u'\n' && c != u'\t';
    });
}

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
        QVERIFY2(QFileInfo(ProgramFixture::program()).isExecutable(), "CORVANE_PROGRAM names no program");
    }

    void widgetCheckOnAnEmptyStoreCountsNoBrand()
    {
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
            Store store(f.projectsFile());
            store.add(project(QStringLiteral("Acme")));
            store.add(project(QStringLiteral("Globex")));
        }
        const ProgramRun run = f.run({QStringLiteral("--widget-check")});
        QCOMPARE(run.err, QString());
        QVERIFY2(run.out.endsWith(QStringLiteral(": 2 brand(s)\n")), qPrintable(run.out));
        QCOMPARE(run.exitCode, 0);
    }

    void aFailingModePrintsOnlyItsFailure()
    {
        // The snapshot's place is taken by a folder: nothing can be written there or read back.
        ProgramFixture f;
        const QString snapshot = QDir(f.dataHome()).filePath(QStringLiteral("Q2TTWX7PLN.com.ostenwhyte.corvane/widget.json"));
        QVERIFY(QDir().mkpath(snapshot));
        const ProgramRun run = f.run({QStringLiteral("--widget-check")});
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, QStringLiteral("FAIL: No snapshot in %1\n").arg(snapshot));
        QCOMPARE(run.exitCode, 1);
    }

    void theProbeSaysWhyTheCloudModelIsUnavailableThenFails()
    {
        ProgramFixture f;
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
            return bytes.contains(QByteArray(reinterpret_cast<const char *>(words.utf16()), words.size() * 2));
        };
        QVERIFY(holds(QStringLiteral("No snapshot in the shared folder")));
        for (const QString &words : {QStringLiteral("App Group"), QStringLiteral("entitlement")})
            QVERIFY2(!holds(words), qPrintable(words));
    }

    void researchPrintsTheProfileBlock_data()
    {
        QTest::addColumn<bool>("onDevice");
        QTest::newRow("with the app's model") << false;
        QTest::newRow("on the device") << true;
    }

    void researchPrintsTheProfileBlock()
    {
        QFETCH(bool, onDevice);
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
        QCOMPARE(site.requestLines, QList<QByteArray>{"GET http://anvils.test/ HTTP/1.1"});
        QVERIFY2(!holdsControlCharacters(run.out), qPrintable(run.out.toUtf8().toPercentEncoding(" \n")));
        // No assistant and no on-device model: a bare draft named after the page, that says what to connect.
        QCOMPARE(run.out.split(u'\n'),
                 (QStringList{QStringLiteral("source: none"), QStringLiteral("brand: Acme[31m Anvils []"),
                              QStringLiteral("summary: -"), QStringLiteral("competitors: []"),
                              QStringLiteral("problem: Connect ChatGPT or add an API key to research competitors and "
                                             "prompts."),
                              QString()}));
        // Only the research through the model reads the user's settings and sign-in.
        QCOMPARE(QFileInfo::exists(f.settingsFile()), !onDevice);
    }

    void theHostIdentifierIsStoredOnceAndKept()
    {
        ProgramFixture f;
        const QStringList arguments{QStringLiteral("--research"), QStringLiteral("not a site")};
        QCOMPARE(f.run(arguments).exitCode, 0);
        const auto first = Defaults(f.settingsFile()).string(QStringLiteral("extAgentHostID"));
        QVERIFY(first);
        QVERIFY2(QRegularExpression(QStringLiteral("\\Aurn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\z"))
                     .match(*first)
                     .hasMatch(),
                 qPrintable(*first));
        QCOMPARE(f.run(arguments).exitCode, 0);
        QCOMPARE(Defaults(f.settingsFile()).string(QStringLiteral("extAgentHostID")), first);
    }

    void theRenderModesSayTheyAreMissing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("sample") << QStringList{QStringLiteral("--render-sample"), QStringLiteral("out.png")};
        QTest::newRow("views") << QStringList{QStringLiteral("--render-views"), QStringLiteral("shots"), QStringLiteral("--dark")};
        QTest::newRow("icon") << QStringList{QStringLiteral("--render-icon"), QStringLiteral("icon.png")};
    }

    void theRenderModesSayTheyAreMissing()
    {
        QFETCH(QStringList, arguments);
        ProgramFixture f;
        const ProgramRun run = f.run(arguments);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, QStringLiteral("FAIL: Rendering isn't available in this build.\n"));
        QCOMPARE(run.exitCode, 1);
    }

    void profileLinesFollowTheBlockForm()
    {
        BrandProfile profile;
        profile.brand = QStringLiteral("Acme");
        profile.aliases = {QStringLiteral("ACME Corp"), QStringLiteral("say \"hi\"\\now")};
        profile.summary = QStringLiteral("Anvils for everyone.");
        profile.competitors = {QStringLiteral("Globex")};
        profile.prompts = {QStringLiteral("best anvils #category"), QStringLiteral("anvil prices")};
        profile.source = QStringLiteral("ChatGPT");
        QCOMPARE(HeadlessModes::profileLines(profile),
                 (QStringList{QStringLiteral("source: ChatGPT"),
                              QStringLiteral("brand: Acme [\"ACME Corp\", \"say \\\"hi\\\"\\\\now\"]"),
                              QStringLiteral("summary: Anvils for everyone."), QStringLiteral("competitors: [\"Globex\"]"),
                              QStringLiteral("  best anvils #category"), QStringLiteral("  anvil prices")}));

        profile.problem = QStringLiteral("Couldn't read the site.");
        profile.prompts.clear();
        QCOMPARE(HeadlessModes::profileLines(profile).last(), QStringLiteral("problem: Couldn't read the site."));
    }

    void listsEscapeWhatWouldBreakALine()
    {
        QCOMPARE(HeadlessModes::listText({}), QStringLiteral("[]"));
        QCOMPARE(HeadlessModes::listText({QStringLiteral("a\nb\tc")}), QStringLiteral("[\"a\\nb\\tc\"]"));
    }
};

QTEST_GUILESS_MAIN(TestHeadlessModes)
#include "TestHeadlessModes.moc"
