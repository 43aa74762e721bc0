// A check over the real network stack on a machine with no network: run by
// run-offline.sh in a namespace where no interface is up and no name but
// localhost resolves, so every lookup fails here and nothing is ever sent.

#include "assistants/AnthropicProvider.h"
#include "assistants/CheckRunner.h"
#include "assistants/OpenAIKeyProvider.h"
#include "assistants/TransportError.h"
#include "common/Await.h"
#include "common/Fixtures.h"

#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QTest>
#include <QTimer>

using namespace corvane;
using namespace corvane::testing;

namespace {

using MakeProvider = std::function<std::shared_ptr<const AnswerProvider>(QNetworkAccessManager *)>;

// Far longer than failed lookups take, far shorter than a request's transfer time-out.
constexpr std::chrono::seconds checkBound{60};

template<typename Provider>
MakeProvider keyProvider()
{
    return [](QNetworkAccessManager *session) {
        return std::make_shared<Provider>(QStringLiteral("test-key"), QStringLiteral("test-model"), true, std::nullopt,
                                          session);
    };
}

QCoro::Task<> noteFailure(QStringList *failures, CheckRunner::Tick tick)
{
    failures->append(tick.failure.value_or(QStringLiteral("answered")));
    co_return;
}

bool everyInterfaceIsLoopback()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    return std::all_of(interfaces.cbegin(), interfaces.cend(), [](const QNetworkInterface &interface) {
        return interface.flags().testFlag(QNetworkInterface::IsLoopBack);
    });
}

} // namespace

Q_DECLARE_METATYPE(MakeProvider)

class TestOfflineCheck : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Run directly, this program would look the assistants' hosts up for real.
        QVERIFY2(everyInterfaceIsLoopback(), "run it through tests/assistants/run-offline.sh");
    }

    void everyAskingEndsAsHostNotFound_data()
    {
        QTest::addColumn<MakeProvider>("makeProvider");
        QTest::newRow("OpenAI API key") << keyProvider<OpenAIKeyProvider>();
        QTest::newRow("Anthropic API key") << keyProvider<AnthropicProvider>();
    }

    // Many askings, at most three at a time, each started as another fails:
    // every one ends with the failed lookup, none waits for its transfer
    // time-out, and the check ends with the failure.
    void everyAskingEndsAsHostNotFound()
    {
        QFETCH(MakeProvider, makeProvider);
        QNetworkAccessManager session;
        const auto provider = makeProvider(&session);
        QList<Prompt> prompts;
        for (int i = 1; i <= 10; ++i)
            prompts.append(prompt(QStringLiteral("p%1").arg(i)));
        const int samples = 5;

        CancelToken cancel;
        QTimer bound;
        bound.setSingleShot(true);
        connect(&bound, &QTimer::timeout, [cancel] { cancel.cancel(); });
        bound.start(checkBound);
        QStringList failures;
        const auto onTick = [f = &failures](const CheckRunner::Tick &tick) { return noteFailure(f, tick); };
        const auto ended = outcome(CheckRunner(provider).run(prompts, samples, onTick, cancel));

        const QString notFound = TransportError(QNetworkReply::HostNotFoundError).description();
        QVERIFY2(!ended.errorAs<CancelledError>(),
                 qPrintable(QStringLiteral("%1 of %2 askings ended within %3 s")
                                .arg(failures.size())
                                .arg(prompts.size() * samples)
                                .arg(checkBound.count())));
        QVERIFY2(ended.errorAs<AppError>() && ended.description().endsWith(QStringLiteral(": ") + notFound),
                 qPrintable(ended.description()));
        QCOMPARE(failures, QStringList(prompts.size() * samples, notFound));
    }
};

QTEST_GUILESS_MAIN(TestOfflineCheck)
#include "TestOfflineCheck.moc"
