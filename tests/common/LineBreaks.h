#pragma once

// One data row per way a text can break its line, in a column "lineBreak",
// for the tests of what keeps prompts and labels on their lines.

#include <QString>
#include <QTest>

namespace corvane::testing {

inline void addLineBreakRows()
{
    QTest::addColumn<QString>("lineBreak");
    QTest::newRow("line feed") << QStringLiteral("\n");
    QTest::newRow("carriage return and line feed") << QStringLiteral("\r\n");
    QTest::newRow("carriage return") << QStringLiteral("\r");
    QTest::newRow("vertical tab") << QStringLiteral("\v");
    QTest::newRow("form feed") << QStringLiteral("\f");
    QTest::newRow("next line") << QStringLiteral("\u0085");
    QTest::newRow("line separator") << QStringLiteral("\u2028");
    QTest::newRow("paragraph separator") << QStringLiteral("\u2029");
}

} // namespace corvane::testing
