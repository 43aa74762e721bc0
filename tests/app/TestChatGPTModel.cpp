/*
 * Tests the free functions that read a version from a ChatGPT model slug, pick the newest model of
 * a tier, and pick the default models from a list. The local helper builds list entries that use
 * each slug for both of their fields, so results can be compared as plain slugs.
 */
#include "app/ChatGPTModel.h"

#include <QTest>

using namespace corvane;

namespace {

QList<ChatGPTModel> models(const QStringList &slugs)
{
    QList<ChatGPTModel> out;
    for (const QString &slug : slugs)
        out.append(ChatGPTModel{slug, slug});
    return out;
}

} // namespace

class TestChatGPTModel : public QObject {
    Q_OBJECT

private slots:
    // The version is the first run of dot-separated digit groups, read as numbers, so leading
    // zeros drop and a dot with no digits after it ends the run.
    void versionIsTheFirstDigitGroup_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QList<qint64>>("version");
        QTest::newRow("two numbers") << "gpt-6.1-sol" << QList<qint64>{6, 1};
        QTest::newRow("no digits") << "gpt-sol" << QList<qint64>{};
        QTest::newRow("only the first group") << "gpt-6.1-sol-2025.5" << QList<qint64>{6, 1};
        QTest::newRow("leading zeros") << "gpt-06.010-sol" << QList<qint64>{6, 10};
        QTest::newRow("dot without digits after") << "gpt-7.-sol" << QList<qint64>{7};
        // The first group overflows qint64 and is left out, so only the 3 after the dot remains.
        QTest::newRow("too large a number is left out") << "gpt-99999999999999999999.3-sol" << QList<qint64>{3};
    }
    void versionIsTheFirstDigitGroup()
    {
        QFETCH(QString, slug);
        QFETCH(QList<qint64>, version);
        QCOMPARE(modelVersion(slug), version);
    }

    // Rows show that the tier must follow a dash and matches in any case, versions compare number
    // by number, a longer version wins on an equal prefix, the first entry wins a tie, and a slug
    // with no digits ranks lowest.
    void newestOfATier_data()
    {
        QTest::addColumn<QString>("tier");
        QTest::addColumn<QStringList>("slugs");
        QTest::addColumn<QString>("newest"); // empty: none
        QTest::newRow("numbers, not text") << "sol" << QStringList{"gpt-6.1-sol", "gpt-6.10-sol", "gpt-6.2-sol"}
                                           << "gpt-6.10-sol";
        QTest::newRow("longer version wins") << "sol" << QStringList{"gpt-6-sol", "gpt-6.0-sol"} << "gpt-6.0-sol";
        QTest::newRow("tie keeps the first") << "sol" << QStringList{"gpt-6.1-sol", "o-6.1-sol"} << "gpt-6.1-sol";
        QTest::newRow("upper-case tier counts") << "sol" << QStringList{"gpt-6-sol", "GPT-7-SOL"} << "GPT-7-SOL";
        // "console" ends in the tier letters but has no dash before them, so it doesn't count for
        // the tier.
        QTest::newRow("tier letters without the dash") << "sol" << QStringList{"gpt-6-sol", "gpt-9-console"}
                                                        << "gpt-6-sol";
        QTest::newRow("other tier only") << "sol" << QStringList{"gpt-6-luna"} << "";
        QTest::newRow("no digits is the oldest") << "luna" << QStringList{"gpt-luna", "gpt-5-luna"} << "gpt-5-luna";
        QTest::newRow("empty list") << "sol" << QStringList{} << "";
    }
    void newestOfATier()
    {
        QFETCH(QString, tier);
        QFETCH(QStringList, slugs);
        QFETCH(QString, newest);
        QCOMPARE(newestModel(tier, models(slugs)), newest.isEmpty() ? std::nullopt : std::optional(newest));
    }

    // The result is the newest "sol" model followed by the newest "luna" model, with a tier left
    // out when it has no model in the list.
    void defaultModelsArePaidThenFree_data()
    {
        QTest::addColumn<QStringList>("slugs");
        QTest::addColumn<QStringList>("defaults");
        QTest::newRow("both tiers") << QStringList{"gpt-6-luna", "gpt-6.1-sol", "gpt-5-sol", "gpt-6.5-luna"}
                                    << QStringList{"gpt-6.1-sol", "gpt-6.5-luna"};
        QTest::newRow("free tier only") << QStringList{"gpt-6-luna"} << QStringList{"gpt-6-luna"};
        QTest::newRow("empty") << QStringList{} << QStringList{};
    }
    void defaultModelsArePaidThenFree()
    {
        QFETCH(QStringList, slugs);
        QFETCH(QStringList, defaults);
        QCOMPARE(defaultModels(models(slugs)), defaults);
    }
};

QTEST_GUILESS_MAIN(TestChatGPTModel)
#include "TestChatGPTModel.moc"
