/*
 * Qt Test cases that pin down the JSON value type. They check how numbers encode, how C++ literals
 * and characters convert into values, and that decode accepts exactly one value and throws
 * DecodingError otherwise. They also check that object lookup tells an absent key from a null
 * member, and what equality treats as equal. Each slot builds values through JSON's factories or
 * constructors and compares them with QCOMPARE, so the cases rely on both operator== and the
 * compact text that encode writes.
 */
#include "base/AppError.h"
#include "model/JSON.h"

#include <QTest>
#include <cmath>

using namespace corvane;

class TestJSON : public QObject {
    Q_OBJECT
private slots:
    // Whole values up to 999999999999999 are expected without a decimal point or exponent,
    // negative zero as plain 0, and 1e300 in exponent form instead of a long run of digits.
    void numbersEncode_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("integral") << 42.0 << QByteArray("42");
        QTest::newRow("fraction") << 2.5 << QByteArray("2.5");
        QTest::newRow("largest integer below 1e15") << 999999999999999.0 << QByteArray("999999999999999");
        QTest::newRow("negative") << -3.0 << QByteArray("-3");
        QTest::newRow("negative zero") << -0.0 << QByteArray("0");
        QTest::newRow("large stays floating") << 1e300 << QByteArray("1e+300");
    }
    void numbersEncode()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, expected);
        QCOMPARE(JSON::number(value).encode(), expected);
    }

    void literals()
    {
        // An int literal builds the same value as JSON::number, so 5 and 5.0 compare equal and
        // both encode as 5.
        QCOMPARE(JSON(5), JSON::number(5.0));
        QCOMPARE(JSON(5).encode(), QByteArray("5"));
        // When a key repeats, the later member wins: the object holds one member and k reads back
        // as 2.
        const JSON o = JSON::object({{"k", 1}, {"k", 2}});
        QCOMPARE(o.objectValue()->size(), 1);
        QCOMPARE(o["k"], std::optional(JSON(2)));
        // A body mixing strings, a bool and an array holding nullptr must survive encode followed
        // by decode unchanged.
        const JSON body = JSON::object({{"model", "gpt"}, {"stream", true}, {"input", JSON::array({"a", nullptr})}});
        QCOMPARE(JSON::decode(body.encode()), body);
    }

    void aCharacterIsAOneCharacterString()
    {
        // Character literals of every width, including a char32_t outside the Basic Multilingual
        // Plane, become one-character strings, not numbers.
        QCOMPARE(JSON('a'), JSON("a"));
        QCOMPARE(JSON(u'\u00e9'), JSON(QStringLiteral("\u00e9")));
        QCOMPARE(JSON(U'\U0001F600'), JSON(QStringLiteral("\U0001F600")));
        QCOMPARE(JSON::array({'x', 1}).encode(), QByteArray(R"(["x",1])"));
    }

    void decodesEveryCase()
    {
        QCOMPARE(JSON::decode("true").kind(), JSON::Kind::Bool);
        QCOMPARE(JSON::decode("1"), JSON::number(1.0));
        QCOMPARE(JSON::decode(" \"hi\" "), JSON("hi"));
        QCOMPARE(JSON::decode("null"), JSON());
        const JSON a = JSON::decode("[1, \"s\", null]");
        QCOMPARE(a, JSON::array({1, "s", nullptr}));
        const JSON nested = JSON::decode(R"({"outer": {"list": []}})");
        QCOMPARE((*nested["outer"])["list"], std::optional(JSON(JSON::Array{})));
        // A decoded 1.0 keeps no trace of its fraction and re-encodes as 1, with no spaces around
        // the colon.
        QCOMPARE(JSON::decode(R"({"n": 1.0})").encode(), QByteArray(R"({"n":1})"));
    }

    void rejectsAnythingButOneValue_data()
    {
        // Each row is text that is not exactly one value: nothing at all, a second value after a
        // comma, a truncated object, and a value followed by stray brackets.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("two values") << QByteArray("1, 2");
        QTest::newRow("garbage") << QByteArray("{\"a\":");
        QTest::newRow("closing bracket") << QByteArray("1], [2");
    }
    void rejectsAnythingButOneValue()
    {
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(DecodingError, JSON::decode(text));
    }

    void lookupTellsMissingFromNull()
    {
        const JSON o = JSON::decode(R"({"present": null})");
        // Lookup returns an optional. A member that is present and null gives an engaged optional
        // holding null, while a missing key, or a lookup into an array, a string or an empty
        // object, gives an empty one.
        QCOMPARE(o["present"], std::optional(JSON()));
        QVERIFY(!o["absent"]);
        QVERIFY(!JSON::array({1})["0"]);
        QVERIFY(!JSON("s")["s"]);
        QVERIFY(!JSON::object({})["k"]);
    }

    void equality()
    {
        // Object equality ignores member order, but array equality does not.
        QCOMPARE(JSON::decode(R"({"a": 1, "b": [true]})"), JSON::decode(R"({"b": [true], "a": 1})"));
        QVERIFY(!(JSON::array({1, 2}) == JSON::array({2, 1})));
        // An object holding NaN is unequal even to itself, while 0.0 and -0.0 compare equal, in
        // line with IEEE comparison.
        const JSON nan = JSON::object({{"x", JSON::number(std::nan(""))}});
        QVERIFY(!(nan == nan));
        QCOMPARE(JSON::number(0.0), JSON::number(-0.0));
        // Kinds do not mix: 1 differs from true, and "1" differs from 1.
        QVERIFY(!(JSON(1) == JSON(true)));
        QVERIFY(!(JSON("1") == JSON(1)));
        // Strings compare under canonical equivalence, so e followed by a combining acute equals
        // the precomposed character.
        QCOMPARE(JSON(QStringLiteral("Cafe\u0301")), JSON(QStringLiteral("Caf\u00e9")));
        QVERIFY(!(JSON::object({{"a", 1}}) == JSON::object({{"a", 1}, {"b", 2}})));
    }
};

QTEST_GUILESS_MAIN(TestJSON)
#include "TestJSON.moc"
