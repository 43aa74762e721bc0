/*
 * Checks DailyReportClient over a stub network: how it builds the report and sign-up addresses
 * from a configured base, what it POSTs for a daily report and for a sign-up, and how each kind of
 * server reply becomes a result. Each test registers a reply for the report host, builds the
 * client with a base address, calls one method and then reads the requests the stub recorded.
 * Sending a report throws the refusal reason, while sign-up only returns whether the service took
 * it.
 */
#include "assistants/DailyReportClient.h"

#include "assistants/StubNetwork.h"
#include "assistants/TransportError.h"
#include "common/Await.h"
#include "base/AppError.h"
#include "model/JSON.h"

#include <QTest>

using namespace corvane;
using namespace corvane::testing;

namespace {

const QString reportHost = QStringLiteral("reports.corvane.test");
const QString server = QStringLiteral("https://reports.corvane.test");

// A minimal report with one brand, enough to give a non-trivial JSON body.
DailyReport dayOf(const QString &brand)
{
    DailyReport report;
    report.day = QStringLiteral("2026-10-01");
    DailyReport::Brand summary;
    summary.name = brand;
    summary.latest = 40;
    report.brands.append(summary);
    return report;
}

} // namespace

class TestDailyReportClient : public QObject {
    Q_OBJECT

private slots:
    void addressesAreTheBaseAndThePath_data()
    {
        QTest::addColumn<std::optional<QString>>("base");
        QTest::addColumn<QString>("report"); // the report's address, else the refusal
        QTest::addColumn<QString>("signup");
        QTest::newRow("an origin") << std::optional(server) << "https://reports.corvane.test/api/report"
                                   << "https://reports.corvane.test/api/signup";
        // The base is trimmed and its trailing slashes dropped before the api path is joined on,
        // so a folder in the base is kept.
        QTest::newRow("a folder, slashes after it dropped")
            << std::optional(QStringLiteral(" https://reports.corvane.test/corvane// "))
            << "https://reports.corvane.test/corvane/api/report" << "https://reports.corvane.test/corvane/api/signup";
        const QString none = QStringLiteral("no report server is set.");
        const QString notHTTPS = QStringLiteral("the report server must be an https:// address.");
        // Unset and whitespace-only bases give the same refusal; anything that is not a plain
        // https address, including one with user info, a query or a fragment, gives the other.
        QTest::newRow("unset") << std::optional<QString>() << none << none;
        QTest::newRow("blank") << std::optional(QStringLiteral("  ")) << none << none;
        QTest::newRow("http") << std::optional(QStringLiteral("http://reports.corvane.test")) << notHTTPS << notHTTPS;
        QTest::newRow("no scheme") << std::optional(reportHost) << notHTTPS << notHTTPS;
        QTest::newRow("user info") << std::optional(QStringLiteral("https://ana:pw@reports.corvane.test")) << notHTTPS
                                   << notHTTPS;
        QTest::newRow("a query") << std::optional(QStringLiteral("https://reports.corvane.test/?to=x")) << notHTTPS
                                 << notHTTPS;
        QTest::newRow("a fragment") << std::optional(QStringLiteral("https://reports.corvane.test/#x")) << notHTTPS
                                    << notHTTPS;
    }
    void addressesAreTheBaseAndThePath()
    {
        QFETCH(std::optional<QString>, base);
        QFETCH(QString, report);
        QFETCH(QString, signup);
        StubNetwork network;
        const DailyReportClient client(network, base);
        // Turns an address, or the AppError its getter throws, into one string, so one column
        // holds either the address or the refusal.
        const auto address = [](const std::function<QUrl()> &url) {
            try {
                return url().toString();
            } catch (const AppError &error) {
                return error.description();
            }
        };
        QCOMPARE(address([&] { return client.reportURL(); }), report);
        QCOMPARE(address([&] { return client.signupURL(); }), signup);
    }

    void reportGoesWithTheIDTokenAsJSON()
    {
        StubNetwork network;
        network.answer(reportHost, [](const StubNetwork::Request &) {
            return StubNetwork::Response::json(200, QByteArray("{\"ok\":true}"));
        });
        const DailyReportClient client(network, server);
        const DailyReport report = dayOf(QStringLiteral("Acme"));

        await(client.sendReport(client.reportURL(), QStringLiteral("id.token.of-ana"), report));

        const QList<StubNetwork::Request> sent = network.requests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].method, QByteArray("POST"));
        QCOMPARE(sent[0].url.toString(), QStringLiteral("https://reports.corvane.test/api/report"));
        QCOMPARE(sent[0].header("Content-Type"), QByteArray("application/json"));
        // A report upload allows 60 seconds of transfer, and redirects are followed only within
        // the same origin.
        QCOMPARE(sent[0].request.transferTimeout(), 60000);
        QCOMPARE(sent[0].request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                 int(QNetworkRequest::SameOriginRedirectPolicy));
        const JSON body = JSON::decode(sent[0].body);
        // The body holds exactly the token and the report, and the report is the same JSON that
        // report.encode() gives.
        QCOMPARE(body.objectValue()->keys(), (QStringList{"idToken", "report"}));
        QCOMPARE(body.stringAt({QStringLiteral("idToken")}), std::optional(QStringLiteral("id.token.of-ana")));
        QCOMPARE(*body[QStringLiteral("report")], JSON::decode(report.encode()));
    }

    void reportNotTakenThrowsTheReason_data()
    {
        QTest::addColumn<StubNetwork::Response>("reply");
        QTest::addColumn<QString>("reason"); // empty: taken
        // A 200 counts as taken even with an empty body; the empty reason means the outcome
        // carries no error.
        QTest::newRow("taken") << StubNetwork::Response::json(200, QByteArray()) << QString();
        QTest::newRow("the service's own reason")
            << StubNetwork::Response::json(500, QByteArray(R"({"error":"Unknown account."})")) << "Unknown account.";
        QTest::newRow("an empty body") << StubNetwork::Response::json(403, QByteArray())
                                       << "The report server answered 403.";
        QTest::newRow("an error that is not text") << StubNetwork::Response::json(500, QByteArray(R"({"error":5})"))
                                                   << "The report server answered 500.";
        // The stub's transport failure is expected to come out as a TransportError whose
        // description names a refused connection.
        QTest::newRow("not reached") << StubNetwork::Response::transportFailure()
                                     << TransportError(QNetworkReply::ConnectionRefusedError).description();
    }
    void reportNotTakenThrowsTheReason()
    {
        QFETCH(StubNetwork::Response, reply);
        QFETCH(QString, reason);
        StubNetwork network;
        network.answer(reportHost, [reply](const StubNetwork::Request &) { return reply; });
        const DailyReportClient client(network, server);

        const Outcome<void> sent =
            outcome(client.sendReport(client.reportURL(), QStringLiteral("id"), dayOf(QStringLiteral("Acme"))));

        QCOMPARE(sent.description(), reason);
        // Every refusal, the transport one included, is expected to be found as an AppError, and a
        // taken report as none.
        QCOMPARE(bool(sent.errorAs<AppError>()), !reason.isEmpty());
    }

    void signUpSaysWhetherTheServiceTookIt_data()
    {
        QTest::addColumn<StubNetwork::Response>("reply");
        QTest::addColumn<bool>("taken");
        // Sign-up turns any failure, HTTP or transport, into false instead of throwing.
        QTest::newRow("taken") << StubNetwork::Response::json(200, QByteArray("{}")) << true;
        QTest::newRow("refused") << StubNetwork::Response::json(500, QByteArray("{}")) << false;
        QTest::newRow("not reached") << StubNetwork::Response::transportFailure() << false;
    }
    void signUpSaysWhetherTheServiceTookIt()
    {
        QFETCH(StubNetwork::Response, reply);
        QFETCH(bool, taken);
        StubNetwork network;
        network.answer(reportHost, [reply](const StubNetwork::Request &) { return reply; });
        // A base with a folder checks that its path stays in front of the api path.
        const DailyReportClient client(network, server + QStringLiteral("/corvane"));

        QCOMPARE(await(client.signUp(client.signupURL(), QStringLiteral("id.token.of-ana"))), taken);

        const QList<StubNetwork::Request> sent = network.requests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].url.toString(), QStringLiteral("https://reports.corvane.test/corvane/api/signup"));
        // Sign-up allows 20 seconds of transfer, a third of what a report gets, and its body adds
        // a fixed platform field to the token.
        QCOMPARE(sent[0].request.transferTimeout(), 20000);
        QCOMPARE(sent[0].request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                 int(QNetworkRequest::SameOriginRedirectPolicy));
        QCOMPARE(JSON::decode(sent[0].body),
                 JSON::object({{QStringLiteral("idToken"), QStringLiteral("id.token.of-ana")},
                               {QStringLiteral("platform"), QStringLiteral("direct")}}));
    }
};

QTEST_GUILESS_MAIN(TestDailyReportClient)
#include "TestDailyReportClient.moc"
