/*
 * Qt Test cases for reading and writing projects through the coding functions. decodeProjects
 * parses a top-level array of project objects, encode writes one project or a list back out, and
 * decodeProject reads a single project. Cases start from the minimal document or from fullProject
 * and edit the text with QByteArray::replace to craft extended or malformed input. They pin the
 * written form (sorted keys, upper-case ids, whole-second UTC times) and keep absent optionals
 * distinct from present empty ones. They also require that one bad value anywhere rejects the
 * whole document with DecodingError, and that Project equality covers every field.
 */
#include "base/AppError.h"
#include "model/Project.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace corvane;

namespace {
// Smallest accepted project: every required key with an empty list, a lower-case id, and no
// optional key. Other cases derive their input from it by textual replacement, so spellings such
// as "runs": [] must stay exactly as written.
const QByteArray minimal = R"([{
  "id": "0f8fad5b-d9cb-469f-a165-70867728950e",
  "name": "Acme", "brand": "Acme", "aliases": [], "competitors": [],
  "prompts": [], "runs": [], "createdAt": "2026-10-01T00:00:00Z"
}])";

// Fills every optional field and nests one prompt, one run, one answer and one source, so that
// round trips and equality checks reach every member. The answer's brandsNamed is a present empty
// list, which must stay distinct from absent.
Project fullProject()
{
    Project p;
    p.name = QStringLiteral("Acme");
    p.brand = QStringLiteral("Acme");
    p.aliases = {QStringLiteral("ACME Corp")};
    p.competitors = {QStringLiteral("Globex")};
    Prompt q;
    q.text = QStringLiteral("best crm");
    q.tags = QStringList{QStringLiteral("smb")};
    p.prompts = {q};
    Run r;
    r.host = QStringLiteral("chatgpt");
    r.mode = QStringLiteral("plan");
    r.model = QStringLiteral("gpt-5");
    Answer a;
    a.promptID = q.id;
    a.text = QStringLiteral("Acme is good");
    a.sources = QList<Source>{Source{QStringLiteral("https://acme.com"), QStringLiteral("Acme")}};
    a.sentiment = QStringLiteral("positive");
    a.brandsNamed = QStringList{};
    r.answers = {a};
    p.runs = {r};
    p.website = QStringLiteral("acme.com");
    p.country = QStringLiteral("US");
    p.schedule = QStringLiteral("daily");
    p.samples = 3;
    p.models = QStringList{QStringLiteral("gpt-5")};
    p.editedAt = p.createdAt;
    return p;
}

// Takes the document by value, so the shared minimal text stays intact while replace edits and
// returns the copy.
QByteArray replaceIn(QByteArray doc, const QByteArray &from, const QByteArray &to)
{
    return doc.replace(from, to);
}
} // namespace

class TestProject : public QObject {
    Q_OBJECT
private slots:
    void minimalDocumentHasEveryOptionalAbsent()
    {
        const auto projects = coding::decodeProjects(minimal);
        QCOMPARE(projects.size(), 1);
        const Project &p = projects.first();
        // The lower-case id in the text parses to the same QUuid as its upper-case form.
        QCOMPARE(p.id, QUuid(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E")));
        QVERIFY(!p.website && !p.country && !p.schedule && !p.samples && !p.models && !p.editedAt);
        QCOMPARE(p.createdAt, QDateTime(QDate(2026, 10, 1), QTime(0, 0), Qt::UTC));
    }

    void writtenFormIsSortedUpperCaseAndWholeSeconds()
    {
        Project p = fullProject();
        // Milliseconds are 640, and the written time must drop them and end in Z.
        p.createdAt = QDateTime(QDate(2026, 10, 1), QTime(8, 30, 15, 640), Qt::UTC);
        const QByteArray written = coding::encode(QList<Project>{p});
        QVERIFY(written.contains("\"createdAt\": \"2026-10-01T08:30:15Z\""));
        QVERIFY(written.contains(text_upper(p.id)));
        QVERIFY(!written.contains(p.id.toString(QUuid::WithoutBraces).toLatin1()));
        // Keys of a project in ascending order, one member per line.
        const QList<QByteArray> keys{"aliases", "brand", "competitors", "country", "createdAt",
                                     "editedAt", "id", "models", "name", "prompts", "runs",
                                     "samples", "schedule", "website"};
        // Each key must sit at a later offset than the one before. A missing key gives -1 and
        // fails the check. The prefix of a newline and eight spaces matches only keys at the
        // project's own indentation, not the deeper keys of prompts or runs.
        qsizetype last = -1;
        for (const auto &key : keys) {
            const qsizetype at = written.indexOf("\n        \"" + key + "\":");
            QVERIFY2(at > last, key.constData());
            last = at;
        }
        // Sub-second precision is gone after the round trip, so the copy differs.
        const Project back = coding::decodeProjects(written).first();
        // The decoded copy lacks the 640 ms, so it is unequal until the original is cut to whole
        // seconds too. Equal projects must then also hash alike.
        QVERIFY(!(back == p));
        p.createdAt = QDateTime(QDate(2026, 10, 1), QTime(8, 30, 15), Qt::UTC);
        QCOMPARE(back, p);
        QCOMPARE(qHash(back), qHash(p));
    }

    void roundTripKeepsPresentEmptyListsAndDropsUnknownKeys()
    {
        QByteArray doc = minimal;
        // Splices in an unknown key, a null samples, and a run whose two answers differ only in
        // having brandsNamed as an empty list or not at all.
        doc.replace("\"runs\": []", R"("color": "red", "samples": null, "runs": [{
            "id": "11111111-2222-3333-4444-555555555555", "at": "2026-10-02T10:00:00+02:00",
            "host": "chatgpt", "mode": "plan",
            "answers": [{"promptID": "11111111-2222-3333-4444-555555555555", "text": "x", "brandsNamed": []},
                        {"promptID": "11111111-2222-3333-4444-555555555555", "text": "y"}]}])");
        const auto projects = coding::decodeProjects(doc);
        const Project &p = projects.first();
        QVERIFY(!p.samples);
        // The +02:00 offset is applied on reading, so 10:00 local becomes 08:00 UTC.
        QCOMPARE(p.runs.first().at, QDateTime(QDate(2026, 10, 2), QTime(8, 0), Qt::UTC));
        QCOMPARE(p.runs.first().answers[0].brandsNamed, std::optional(QStringList{}));
        QVERIFY(!p.runs.first().answers[1].brandsNamed);
        const QByteArray written = coding::encode(projects);
        // Unknown keys and null optionals are not written back. The present empty brandsNamed is
        // written, opening its array on a new line, and the absent one is not, so the name occurs
        // once.
        QVERIFY(!written.contains("color"));
        QVERIFY(!written.contains("samples"));
        QCOMPARE(written.count("brandsNamed"), 1);
        QVERIFY(written.contains("\"brandsNamed\": [\n"));
        QCOMPARE(coding::decodeProjects(written), projects);
    }

    void samplesKeepsAnOutOfRangeValue()
    {
        // Decoding does not clamp samples: 40 is kept as read, and capping is left to sampleCount.
        const auto p = coding::decodeProjects(replaceIn(minimal, "\"runs\": []", "\"runs\": [], \"samples\": 40"));
        QCOMPARE(p.first().samples, std::optional<qint64>(40));
    }

    void malformedValuesFailTheWholeDocument_data()
    {
        // Each row gives text to find in minimal and its replacement. An empty replacement deletes
        // the key, and "malformed uuid" cuts two digits from the id.
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::newRow("date without zone") << QByteArray("00:00:00Z") << QByteArray("00:00:00");
        QTest::newRow("malformed uuid") << QByteArray("70867728950e") << QByteArray("7086772895");
        QTest::newRow("missing required key") << QByteArray("\"brand\": \"Acme\",") << QByteArray();
        QTest::newRow("null required key") << QByteArray("\"brand\": \"Acme\"") << QByteArray("\"brand\": null");
        QTest::newRow("wrong type") << QByteArray("\"aliases\": []") << QByteArray("\"aliases\": \"Acme\"");
        QTest::newRow("wrong optional type") << QByteArray("\"runs\": []") << QByteArray("\"runs\": [], \"website\": 3");
        QTest::newRow("fractional samples") << QByteArray("\"runs\": []") << QByteArray("\"runs\": [], \"samples\": 2.5");
        QTest::newRow("wrong list element") << QByteArray("\"aliases\": []") << QByteArray("\"aliases\": [1]");
        QTest::newRow("bad answer deep inside")
            << QByteArray("\"runs\": []")
            << QByteArray(R"("runs": [{"id": "11111111-2222-3333-4444-555555555555", "at": "2026-10-02T10:00:00Z",
                 "host": "chatgpt", "mode": "plan", "answers": [{"text": "no prompt id"}]}])");
        QTest::newRow("not json") << QByteArray("}]") << QByteArray("}");
        QTest::newRow("object at top") << QByteArray("[{") << QByteArray("{");
    }
    void malformedValuesFailTheWholeDocument()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        const QByteArray doc = replaceIn(minimal, from, to);
        // Catches a row whose search text is missing, which would leave the valid document
        // unchanged and make the row test nothing.
        QVERIFY(doc != minimal);
        try {
            coding::decodeProjects(doc);
            QFAIL("a malformed document was read");
        } catch (const DecodingError &e) {
            // The error must carry a non-empty description.
            QVERIFY(!e.description().isEmpty());
        }
    }

    void equalityWalksEveryField()
    {
        const Project a = fullProject();
        Project b = a;
        QCOMPARE(a, b);
        // A change four levels down, in one answer's sentiment, must still break equality.
        b.runs[0].answers[0].sentiment = QStringLiteral("neutral");
        QVERIFY(!(a == b));
        b = a;
        b.id = QUuid::createUuid();
        QVERIFY(!(a == b));
        b = a;
        b.runs[0].answers[0].brandsNamed.reset();
        QVERIFY(!(a == b)); // absent is not a present empty list
        b = a;
        // Swapping in strings of equal content, here the name after NFD normalization, leaves the
        // projects equal.
        b.name = QStringLiteral("Acme").normalized(QString::NormalizationForm_D);
        b.runs[0].answers[0].text = QStringLiteral("Acme is good");
        QCOMPARE(a, b);
        // One millisecond is enough to break equality in memory, although the written form would
        // hide it.
        b.createdAt = a.createdAt.addMSecs(1);
        QVERIFY(!(a == b));
    }

    void singleProjectRoundTrips()
    {
        const Project p = fullProject();
        QCOMPARE(coding::decodeProject(coding::encode(p)), p);
    }

    void appErrorShowsItsSentence()
    {
        try {
            // AppError is caught through its Error base, and both description and what return the
            // same sentence.
            throw AppError(QStringLiteral("That project no longer exists."));
        } catch (const Error &e) {
            QCOMPARE(e.description(), QStringLiteral("That project no longer exists."));
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("That project no longer exists."));
        }
    }

private:
    // Upper-case id text without braces, which is the form the writer is expected to produce.
    static QByteArray text_upper(const QUuid &id) { return id.toString(QUuid::WithoutBraces).toUpper().toLatin1(); }
};

QTEST_GUILESS_MAIN(TestProject)
#include "TestProject.moc"
