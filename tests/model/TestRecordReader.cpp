/*
 * Tests that the fast RecordReader agrees with the general decoder,
 * coding::decodeProjectsByDocument(). Whenever the fast reader returns projects they must be equal
 * to the general reader's projects and encode to the same bytes, and decodeProjects() must give
 * the general reader's projects or throw its error text. Beyond agreement, the tests cover
 * progress offsets reported once per run, a repair applied to each run as it is read, and skipping
 * projects by id. The document for most rows is built by changing one spot in the base document
 * with replaced(). Hand-written edge cases and 3000 randomly damaged documents all go through
 * checkAgreement().
 */
#include "base/AppError.h"
#include "model/Project.h"
#include "model/RecordReader.h"

#include <QRandomGenerator>
#include <QTest>

using namespace corvane;

namespace {

// (The link's slashes are escaped: moc reads "//" in a raw string as a comment.)
const QByteArray base = R"([{
  "id": "0f8fad5b-d9cb-469f-a165-70867728950e", "name": "Acme", "brand": "Acme", "aliases": ["ACME Corp"],
  "competitors": ["Globex"], "createdAt": "2026-10-01T00:00:00Z", "samples": 3,
  "prompts": [{"id": "11111111-2222-3333-4444-555555555555", "text": "best crm", "archived": false, "tags": ["smb"]}],
  "runs": [{"id": "21111111-2222-3333-4444-555555555555", "at": "2026-10-02T10:00:00Z", "host": "chatgpt",
            "mode": "plan", "model": "gpt-5",
            "answers": [{"promptID": "11111111-2222-3333-4444-555555555555", "text": "Acme is good",
                         "sources": [{"url": "https:\/\/acme.com", "title": "Acme"}], "sentiment": "positive",
                         "brandsNamed": ["Acme"], "model": null}]}]
}])";

// What the general reader makes of a document: the projects, or its sentence.
struct General {
    // Set only when the general reader returns; otherwise error holds the exception's description.
    std::optional<QList<Project>> projects;
    QString error;
};

// Only a DecodingError is caught, so any other exception still ends the test.
General general(const QByteArray &doc)
{
    General g;
    try {
        g.projects = coding::decodeProjectsByDocument(doc);
    } catch (const DecodingError &e) {
        g.error = e.description();
    }
    return g;
}

// The fast reader reads a document only as the general reader does; where
// it gives up, decodeProjects() gives the general reader's outcome.
void checkAgreement(const QByteArray &doc)
{
    // An empty optional means the fast reader gave up on the document.
    const auto fast = RecordReader::projects(doc);
    const General g = general(doc);
    if (fast) {
        // The fast reader may refuse more documents than the general one, but it must never accept
        // a document the general reader refuses; the failure message shows the general reader's
        // error.
        QVERIFY2(g.projects, qPrintable(QStringLiteral("read only by the fast reader: ") + g.error));
        QCOMPARE(*fast, *g.projects);
        // Equality reads texts by canonical equivalence; the written bytes hold every unit.
        QCOMPARE(coding::encode(*fast, false), coding::encode(*g.projects, false));
    }
    // decodeProjects() must match the general reader either way: it returns the same projects,
    // compared by their encoded bytes, or throws the same description.
    try {
        const QList<Project> read = coding::decodeProjects(doc);
        QVERIFY(g.projects);
        QCOMPARE(coding::encode(read, false), coding::encode(*g.projects, false));
    } catch (const DecodingError &e) {
        QCOMPARE(e.description(), g.error);
    }
}

// Only the first occurrence of from is replaced. A missing piece aborts the run with qFatal, so a
// row whose text no longer matches cannot quietly test the unchanged base document.
QByteArray replaced(QByteArray doc, const QByteArray &from, const QByteArray &to)
{
    const qsizetype at = doc.indexOf(from);
    if (at < 0)
        qFatal("no %s in the base document", from.constData());
    return doc.replace(at, from.size(), to);
}

} // namespace

class TestRecordReader : public QObject {
    Q_OBJECT
private slots:
    // For both layouts, the bytes the encoder writes must be read by the fast reader and encode
    // back to exactly the same bytes; the single-project reader is checked on one project.
    void readsWhatThisSystemWritesByItself()
    {
        const QList<Project> projects = coding::decodeProjectsByDocument(base);
        for (const bool pretty : {true, false}) {
            const QByteArray written = coding::encode(projects, pretty);
            const auto fast = RecordReader::projects(written);
            QVERIFY(fast);
            QCOMPARE(coding::encode(*fast, pretty), written);
            const auto single = RecordReader::project(coding::encode(projects.first(), pretty));
            QVERIFY(single);
            QCOMPARE(*single, projects.first());
        }
    }

    void tellsHowFarItHasReadAfterEachCheck()
    {
        QList<Project> projects = coding::decodeProjectsByDocument(base);
        // Two copies of the first run with new ids give three runs, so the callback has three
        // offsets to report.
        for (int i = 0; i < 2; ++i) {
            Run run = projects.first().runs.first();
            run.id = QUuid::createUuid();
            projects.first().runs.append(run);
        }
        for (const bool pretty : {true, false}) {
            const QByteArray written = coding::encode(projects, pretty);
            QList<qsizetype> offsets;
            const auto read = RecordReader::projects(written, [&](qsizetype offset) { offsets.append(offset); });
            QVERIFY(read);
            QCOMPARE(*read, projects);
            // Once per check, each just past the check's closing brace.
            QCOMPARE(offsets.size(), 3);
            for (qsizetype i = 0; i < offsets.size(); ++i) {
                QVERIFY(offsets.at(i) > 0 && offsets.at(i) < written.size());
                // The offsets must rise strictly, one run after another.
                QVERIFY(i == 0 || offsets.at(i) > offsets.at(i - 1));
                QCOMPARE(written.at(offsets.at(i) - 1), '}');
                // The check's own id lies between the offset before and this one.
                const QByteArray id = projects.first().runs.at(i).id.toString(QUuid::WithoutBraces).toUtf8();
                // Searching back from each offset must find that run's id after the previous
                // offset (after the start for the first), which ties each offset to its own run.
                QVERIFY(written.toLower().lastIndexOf(id, offsets.at(i)) > (i == 0 ? 0 : offsets.at(i - 1)));
            }
        }
    }

    void repairsEachRunAsItIsRead_data()
    {
        QTest::addColumn<QByteArray>("doc");
        // True or false tells whether the repair changed the answers; an empty value means no
        // repair was made.
        QTest::addColumn<std::optional<bool>>("answersChanged");
        QTest::newRow("sound answers") << base << std::optional<bool>(false);
        QTest::newRow("a name the text does not bear out")
            << replaced(base, R"("brandsNamed": ["Acme"])", R"("brandsNamed": ["Acme", "Globex"])")
            << std::optional<bool>(true);
        QTest::newRow("a sentiment without the brand")
            << replaced(base, R"("text": "Acme is good")", R"("text": "Globex is good")") << std::optional<bool>(true);
        // The brand's names are not known yet when the runs come: left as read.
        QTest::newRow("runs before the brand")
            << replaced(replaced(base, R"("brand": "Acme", )", ""), R"("model": null}]}])",
                        R"("model": null}]}], "brand": "Acme")")
            << std::optional<bool>();
    }

    void repairsEachRunAsItIsRead()
    {
        QFETCH(QByteArray, doc);
        QFETCH(std::optional<bool>, answersChanged);
        // The vector starts with two stale entries, so the single-entry comparison shows that the
        // reader replaces its contents rather than adding to them.
        std::vector<std::optional<bool>> repaired{true, false};
        const auto read = RecordReader::projects(doc, {}, &repaired);
        QVERIFY(read);
        QCOMPARE(repaired, std::vector<std::optional<bool>>{answersChanged});
        QList<Project> expected = coding::decodeProjectsByDocument(doc);
        if (answersChanged) {
            // The general reader's project, repaired the same way, must report the same change and
            // then equal what the fast reader returned.
            QCOMPARE(expected.first().repair(), *answersChanged);
        }
        QCOMPARE(*read, expected);
    }

    // Initech beside Acme, Acme passed over: the names read, none where the reader gives up.
    void passesOverTheProjectsAskedBeforeTheirRuns_data()
    {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<std::optional<QStringList>>("read");
        // Two projects that differ only in id and name: Acme from the base document and Initech.
        QList<Project> projects = coding::decodeProjectsByDocument(base);
        Project other = projects.first();
        other.id = QUuid::createUuid();
        other.name = QStringLiteral("Initech");
        projects.append(other);
        const QStringList initech{QStringLiteral("Initech")};
        QTest::newRow("as written") << coding::encode(projects, true) << std::optional(initech);
        QTest::newRow("as written, compact") << coding::encode(projects, false) << std::optional(initech);
        const QByteArray id = R"("id": "0f8fad5b-d9cb-469f-a165-70867728950e")";
        // With Acme's id written after its runs, the reader cannot recognise the project in time,
        // so Acme is read in full.
        QTest::newRow("its id after its runs")
            << replaced(replaced(base, id + ", ", ""), R"("model": null}]}])", R"("model": null}]}], )" + id)
            << std::optional(QStringList{QStringLiteral("Acme")});
        // Passed over unread: a value only the general reader refuses is not met.
        QTest::newRow("a value it would refuse")
            << replaced(base, "\"samples\": 3", "\"samples\": \"three\"") << std::optional(QStringList());
        // An unquoted value makes the document invalid JSON, so the reader returns nothing.
        QTest::newRow("no JSON") << replaced(base, R"("mode": "plan")", R"("mode": plan)")
                                 << std::optional<QStringList>();
    }
    void passesOverTheProjectsAskedBeforeTheirRuns()
    {
        QFETCH(QByteArray, doc);
        QFETCH(std::optional<QStringList>, read);
        const QUuid acme = coding::decodeProjectsByDocument(base).first().id;
        const auto fast = RecordReader::projectsExcept(doc, {acme});
        // The fast reader gives up exactly on the rows that expect no names.
        QCOMPARE(fast.has_value(), read.has_value());
        if (!fast)
            return;
        QStringList names;
        for (const Project &project : *fast)
            names.append(project.name);
        QCOMPARE(names, *read);
    }

    void readsOnlyAsTheGeneralReader_data()
    {
        QTest::addColumn<QByteArray>("doc");
        // Each row changes the first match of from in the base document; checkAgreement() requires
        // only that both readers agree, not that the document is accepted.
        const auto row = [](const char *name, const QByteArray &from, const QByteArray &to) {
            QTest::newRow(name) << replaced(base, from, to);
        };
        QTest::newRow("as it is") << base;
        // These rows cover escapes, surrogates and every shape of valid and invalid UTF-8 in a
        // string value.
        row("escapes", "Acme is good", R"(Acme \"is\" \\ good\/\b\f\n\r\t \u00e9\u0000\u20AC)");
        row("escaped surrogate pair", "Acme is good", R"(\ud83d\ude00)");
        row("escaped lone surrogate", "Acme is good", R"(x\ud800y)");
        row("escaped reversed pair", "Acme is good", R"(\ude00\ud83d)");
        row("unknown escape", "Acme is good", R"(\x41)");
        row("short unicode escape", "Acme is good", R"(\u12)");
        row("raw control characters", "Acme is good", QByteArray("a\x01\x1f\tb", 5));
        row("every length of UTF-8", "Acme is good", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80");
        row("overlong UTF-8", "Acme is good", "\xc0\xaf");
        row("truncated UTF-8", "Acme is good", "\xe2\x82");
        row("UTF-8 of a surrogate", "Acme is good", "\xed\xa0\x80");
        row("UTF-8 past the last code point", "Acme is good", "\xf4\x90\x80\x80");
        row("noncharacter", "Acme is good", "\xef\xbf\xbe");
        row("stray continuation byte", "Acme is good", "a\x80");
        // These rows cover keys: non-ASCII, escaped, duplicated, null, missing and of the wrong
        // type.
        row("non-ASCII key", "\"samples\": 3", "\"s\xc3\xa4mples\": 3");
        row("escaped key spelling a known one", "\"samples\": 3", "\"sam\\u0070les\": 7");
        row("escaped unknown key", "\"samples\": 3", "\"x\\u0070\": 7");
        row("duplicate known key", "\"samples\": 3", "\"samples\": 3, \"samples\": 4");
        row("duplicate optional with null", "\"samples\": 3", "\"samples\": null, \"samples\": 4");
        row("duplicate unknown key", "\"samples\": 3", "\"x\": 1, \"x\": [2]");
        row("null optional", "\"samples\": 3", "\"samples\": null");
        row("null required", "\"name\": \"Acme\"", "\"name\": null");
        row("missing required", "\"name\": \"Acme\",", "");
        row("wrong type", "\"name\": \"Acme\"", "\"name\": 1");
        row("bool for a string", "\"host\": \"chatgpt\"", "\"host\": true");
        row("string for a bool", "\"archived\": false", "\"archived\": \"false\"");
        row("null bool", "\"archived\": false", "\"archived\": null");
        // These rows cover the numbers allowed in an integer field, including values that are not
        // whole numbers and values out of range.
        row("zero samples", "\"samples\": 3", "\"samples\": 0");
        row("negative zero samples", "\"samples\": 3", "\"samples\": -0");
        row("negative samples", "\"samples\": 3", "\"samples\": -12");
        row("fractional samples", "\"samples\": 3", "\"samples\": 2.5");
        row("whole fraction samples", "\"samples\": 3", "\"samples\": 2.0");
        row("exponent samples", "\"samples\": 3", "\"samples\": 1e2");
        row("leading zero", "\"samples\": 3", "\"samples\": 012");
        // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly.
        row("large samples", "\"samples\": 3", "\"samples\": 9007199254740993");
        row("huge samples", "\"samples\": 3", "\"samples\": 1e400");
        row("samples past 64 bits", "\"samples\": 3", "\"samples\": 77777777777777777777777777777777777");
        row("lone minus", "\"samples\": 3", "\"samples\": -");
        row("unknown nested value", "\"samples\": 3", R"("extra": {"a": [1, -2, 3.5e-1, true, null, "x", {}], "b": []})");
        // Two hundred nested arrays under an unknown key test how deeply nested skipped values are
        // handled.
        row("deeply nested unknown value", "\"samples\": 3",
            "\"extra\": " + QByteArray(200, '[') + QByteArray(200, ']'));
        // These rows cover date and identifier spellings that the general reader may read
        // differently from the form the writer produces.
        row("date with an offset", "2026-10-02T10:00:00Z", "2026-10-02T12:30:00+02:30");
        row("date with a fraction", "2026-10-02T10:00:00Z", "2026-10-02T10:00:00.999Z");
        row("date without a zone", "2026-10-02T10:00:00Z", "2026-10-02T10:00:00");
        row("impossible day", "2026-10-02T10:00:00Z", "2026-02-30T10:00:00Z");
        row("escaped date", "2026-10-02T10:00:00Z", "2026-10-02T10:00:00\\u005a");
        row("upper-case identifier", "0f8fad5b-d9cb-469f-a165-70867728950e", "0F8FAD5B-D9CB-469F-A165-70867728950E");
        row("identifier in braces", "\"0f8fad5b-d9cb-469f-a165-70867728950e\"", "\"{0f8fad5b-d9cb-469f-a165-70867728950e}\"");
        row("escaped identifier", "0f8fad5b-d9cb-469f-a165-70867728950e", "0f8fad5b-d9cb-469f-a165-70867728950\\u0065");
        // Adds answers whose promptIDs differ from the prompt's id in a single character.
        row("identifiers of answers one letter apart", "\"model\": null}]",
            "\"model\": null}, {\"promptID\": \"11111111-2222-3333-4444-555555555556\", \"text\": \"b\"}, "
            "{\"promptID\": \"11111111-2222-3333-4544-555555555556\", \"text\": \"c\"}]");
        row("blanks of every kind in a deep indentation", "\"samples\": 3",
            "\"samples\": 3,\n" + QByteArray(20, ' ') + "\t" + QByteArray(30, ' ') + "\r\n" + QByteArray(50, ' ')
                + "\"x\": 1");
        row("control character in a deep indentation", "\"samples\": 3",
            "\"samples\": 3,\n" + QByteArray(30, ' ') + "\x0b" + QByteArray(30, ' ') + "\"x\": 1");
        // These rows cover broken syntax, then changes to the document as a whole: a byte-order
        // mark, trailing bytes, surrounding white space, a bare object and empty input.
        row("trailing comma in a list", "[\"Globex\"]", "[\"Globex\",]");
        row("trailing comma in an object", "\"samples\": 3", "\"samples\": 3,");
        row("missing comma", "\"samples\": 3,", "\"samples\": 3");
        row("unterminated string", "\"Acme is good\"", "\"Acme is good");
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf") + base;
        QTest::newRow("garbage at the end") << base + "x";
        QTest::newRow("white space all round") << QByteArray(" \t\r\n") + base + " \n";
        QTest::newRow("object at the top") << base.mid(1, base.size() - 2);
        QTest::newRow("empty list") << QByteArray("[]");
        QTest::newRow("empty document") << QByteArray();
    }
    void readsOnlyAsTheGeneralReader()
    {
        QFETCH(QByteArray, doc);
        checkAgreement(doc);
    }

    void damagedDocumentsReadOnlyAsTheGeneralReader()
    {
        // Random damage to a written document: every outcome of the fast
        // reader must be the general reader's.
        const QList<Project> projects = coding::decodeProjectsByDocument(base);
        // Bytes chosen to break syntax, numbers, literals and UTF-8 sequences when dropped into a
        // document.
        const QByteArray interesting("\"\\{}[],: n0-.eu\x80\xc3\xed\xf4\xff\x01", 22);
        // A fixed seed makes every damaged document reproducible.
        QRandomGenerator random(2026);
        for (const bool pretty : {true, false}) {
            const QByteArray written = coding::encode(projects, pretty);
            for (int i = 0; i < 1500; ++i) {
                QByteArray doc = written;
                // Each document gets one to three edits: overwrite a byte, insert a byte, delete
                // up to four bytes, or insert a copy of up to twelve bytes from elsewhere.
                for (int edits = 1 + random.bounded(3); edits > 0; --edits) {
                    const int at = random.bounded(int(doc.size()));
                    const char c = interesting.at(random.bounded(int(interesting.size())));
                    switch (random.bounded(4)) {
                    case 0:
                        doc[at] = c;
                        break;
                    case 1:
                        doc.insert(at, c);
                        break;
                    case 2:
                        doc.remove(at, 1 + random.bounded(4));
                        break;
                    default:
                        doc.insert(at, doc.mid(random.bounded(int(doc.size())), 1 + random.bounded(12)));
                    }
                }
                checkAgreement(doc);
                // Stops at the first disagreement and prints that document percent-encoded,
                // leaving its structural characters readable.
                if (QTest::currentTestFailed()) {
                    qWarning("damaged document: %s", doc.toPercentEncoding(" {}[]:,").constData());
                    return;
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestRecordReader)
#include "TestRecordReader.moc"
