/*
 * Checks that assistantFromRaw accepts only the exact stored raw spellings and that toRaw turns
 * each recognised assistant back into the same text, so the two functions form a round trip.
 */
#include "model/Assistant.h"

#include <QTest>

using namespace corvane;

// Registers std::optional<Assistant> as a metatype so a data-table column can hold it and QFETCH
// can read it back.
Q_DECLARE_METATYPE(std::optional<corvane::Assistant>)

class TestAssistant : public QObject {
    Q_OBJECT

private slots:
    void rawValuesAreTheStoredOnesAndMatchExactly_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<std::optional<Assistant>>("assistant");
        QTest::newRow("chatgpt") << "chatgpt" << std::optional(Assistant::chatGPT);
        QTest::newRow("claude") << "claude" << std::optional(Assistant::claude);
        // Matching is exact: a change of letter case, a trailing blank, an unknown word or an
        // empty string each give an empty optional.
        QTest::newRow("other letter case") << "ChatGPT" << std::optional<Assistant>();
        QTest::newRow("a blank around it") << "claude " << std::optional<Assistant>();
        QTest::newRow("another assistant") << "apple" << std::optional<Assistant>();
        QTest::newRow("empty") << "" << std::optional<Assistant>();
    }
    void rawValuesAreTheStoredOnesAndMatchExactly()
    {
        QFETCH(QString, raw);
        QFETCH(std::optional<Assistant>, assistant);
        QCOMPARE(assistantFromRaw(raw), assistant);
        // Only rows that name an assistant check the reverse direction, since a rejected raw value
        // has no raw form to compare.
        if (assistant)
            QCOMPARE(toRaw(*assistant), raw);
    }
};

QTEST_GUILESS_MAIN(TestAssistant)
#include "TestAssistant.moc"
