/*
 * Tests the widget snapshot, which sums up each project's checks for one assistant as a trend of
 * visibility percentages, the latest value, its change, when it was checked and up to three "fog"
 * prompts where only competitors were named. Fixture builds a project for one brand with three
 * competitors and adds runs dated whole days before a fixed moment. A snapshot built from the
 * projects is written as compact JSON and read back strictly. Reading a file accepts only a plain
 * file within a size limit. WidgetHost::refresh writes the snapshot into a shared folder under the
 * scratch home that initTestCase sets up.
 */
#include "analysis/WidgetHost.h"
#include "analysis/WidgetSnapshot.h"
#include "base/AppError.h"
#include "model/Clock.h"

#include "common/Files.h"
#include "common/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace corvane;

namespace {

// The 400 ms here are dropped by the snapshot, whose times are whole seconds, so expected times
// below leave them out.
const QDateTime now(QDate(2026, 10, 1), QTime(12, 0, 0, 400), Qt::UTC);

struct Fixture {
    Project project;
    QList<QUuid> prompts;

    // Prompts are named "question 1", "question 2" and so on, and their ids are kept in `prompts`
    // in the same order.
    explicit Fixture(int promptCount = 1)
        : project(testing::brand(QStringLiteral("HubSpot"),
                                 {QStringLiteral("Salesforce"), QStringLiteral("Pipedrive"), QStringLiteral("Zoho")}))
    {
        for (int i = 0; i < promptCount; ++i) {
            const Prompt p = testing::prompt(QStringLiteral("question %1").arg(i + 1));
            project.prompts.append(p);
            prompts.append(p.id);
        }
    }

    // One check through the API answering every prompt with the same text.
    void check(const QString &host, const QStringList &texts, int daysAgo = 1)
    {
        // Every prompt gets one answer per text, so two texts give two answers to each prompt.
        QList<Answer> given;
        for (const QUuid &prompt : prompts) {
            for (const QString &t : texts)
                given.append(testing::answer(prompt, t));
        }
        // Taking off the 400 ms puts the run on a whole second; one day back it reads 12:00:00Z
        // the day before, as checked in writtenFormReadsBackToTheSecond.
        Run r = testing::run(now.addDays(-daysAgo).addMSecs(-400), given, host);
        r.mode = QStringLiteral("api");
        project.runs.append(r);
    }
};

} // namespace

class TestWidgetSnapshot : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Holds the clock at `now` while the test object lives; the expected generatedAt and checkedAt
    // values depend on this.
    ScopedMockClock m_clock{now};

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Later slots expect the widget file under this folder, so this must run before them.
        testing::useHome(m_home.path());
    }

    // The ChatGPT run counts even though a Claude run is newer, so the trend holds only its single
    // 100 and checkedAt is that run's time; with one point there is no change.
    void chatGPTChecksArePreferred()
    {
        Fixture f;
        f.check(QStringLiteral("claude"), {QStringLiteral("Zoho.")}, 3);
        f.check(QStringLiteral("chatgpt"), {QStringLiteral("HubSpot.")}, 2);
        f.check(QStringLiteral("claude"), {QStringLiteral("Zoho.")}, 1);
        const WidgetSnapshot::Brand b(f.project);
        QCOMPARE(b.id, f.project.id);
        QCOMPARE(b.brand, QStringLiteral("HubSpot"));
        QCOMPARE(b.assistant, QStringLiteral("ChatGPT"));
        QCOMPARE(b.trend, QList<int>{100});
        QCOMPARE(b.visibility, std::optional<int>(100));
        QVERIFY(!b.change);
        QCOMPARE(b.checkedAt, std::optional<QDateTime>(f.project.runs.at(1).at));
        QVERIFY(b.fog.isEmpty());
    }

    // With no ChatGPT run, the newer Gemini run is chosen; it names only Zoho, so visibility is 0
    // and its one prompt becomes a fog entry.
    void otherwiseTheLastCheckedAssistant()
    {
        Fixture f;
        f.check(QStringLiteral("claude"), {QStringLiteral("HubSpot.")}, 3);
        f.check(QStringLiteral("gemini"), {QStringLiteral("Zoho.")}, 2);
        const WidgetSnapshot::Brand b(f.project);
        QCOMPARE(b.assistant, QStringLiteral("Gemini"));
        QCOMPARE(b.trend, QList<int>{0});
        QCOMPARE(b.fog.size(), 1);

        Fixture claude;
        claude.check(QStringLiteral("claude"), {QStringLiteral("HubSpot.")});
        QCOMPARE(WidgetSnapshot::Brand(claude.project).assistant, QStringLiteral("Claude"));
    }

    void trendChangeAndFog()
    {
        // With five prompts, each of the first nine runs scores 1 of 2 = 50; the last two score 2
        // of 3 = 67 and 1 of 3 = 33.
        Fixture f(5);
        // 11 checks; the last two at 67 and 33 (of 3 answers per prompt).
        for (int i = 0; i < 9; ++i)
            f.check(QStringLiteral("chatgpt"), {QStringLiteral("HubSpot."), QStringLiteral("Zoho.")}, 20 - i);
        f.check(QStringLiteral("chatgpt"), {QStringLiteral("HubSpot."), QStringLiteral("HubSpot."), QStringLiteral("Zoho.")}, 2);
        f.check(QStringLiteral("chatgpt"), {QStringLiteral("HubSpot."), QStringLiteral("Zoho."), QStringLiteral("Zoho.")}, 1);
        WidgetSnapshot::Brand b(f.project);
        // Eleven runs give only the latest eight points, and the change is 33 − 67 = −34.
        QCOMPARE(b.trend, (QList<int>{50, 50, 50, 50, 50, 50, 67, 33}));
        QCOMPARE(b.visibility, std::optional<int>(33));
        QCOMPARE(b.change, std::optional<int>(-34));
        // Every prompt of the last run names HubSpot once, so no prompt is a gap.
        QVERIFY(b.fog.isEmpty());

        // Five gap prompts give the first three in the report's row order; a
        // prompt naming nobody is no gap.
        Fixture g(6);
        // One plan-mode run over six prompts; only the texts matter to the fog.
        Run r;
        r.host = QStringLiteral("chatgpt");
        r.mode = QStringLiteral("plan");
        const QStringList texts{"Zoho.", "Salesforce and Zoho.", "Pipedrive.", "Nobody.", "Zoho.", "Pipedrive."};
        for (int i = 0; i < 6; ++i)
            r.answers.append(Answer{g.prompts.at(i), texts.at(i), {}, {}, {}, {}});
        g.project.runs = {r};
        b = WidgetSnapshot::Brand(g.project);
        QCOMPARE(b.fog, (QList<WidgetSnapshot::Fog>{{QStringLiteral("question 1"), {QStringLiteral("Zoho")}},
                                                    {QStringLiteral("question 2"), {QStringLiteral("Salesforce"), QStringLiteral("Zoho")}},
                                                    {QStringLiteral("question 3"), {QStringLiteral("Pipedrive")}}}));
    }

    void projectWithoutChecks()
    {
        Fixture f;
        // The second project is a fresh Fixture with its own prompts; brands keep the order of the
        // given list.
        const WidgetSnapshot s(QList<Project>{f.project, Fixture().project});
        QCOMPARE(s.generatedAt, QDateTime(QDate(2026, 10, 1), QTime(12, 0), Qt::UTC));
        QCOMPARE(s.brands.size(), 2);
        const WidgetSnapshot::Brand &b = s.brands.first();
        // A project without runs still gets ChatGPT as its assistant, with no visibility, change
        // or time.
        QCOMPARE(b.assistant, QStringLiteral("ChatGPT"));
        QVERIFY(!b.visibility && !b.change && !b.checkedAt);
        QVERIFY(b.trend.isEmpty() && b.fog.isEmpty());

        const QJsonObject entry = QJsonDocument::fromJson(s.encode()).object()["brands"].toArray().first().toObject();
        // QJsonObject keys come back sorted; optional fields that are absent are left out, while
        // empty lists are still written.
        QCOMPARE(entry.keys(), (QStringList{"assistant", "brand", "fog", "id", "trend"}));
        QCOMPARE(entry["trend"], QJsonValue(QJsonArray()));
        QCOMPARE(entry["fog"], QJsonValue(QJsonArray()));
    }

    void writtenFormReadsBackToTheSecond()
    {
        Fixture f;
        f.check(QStringLiteral("chatgpt"), {QStringLiteral("HubSpot.")});
        const WidgetSnapshot s(QList<Project>{f.project});
        const QByteArray json = s.encode();
        // The output is compact: no line breaks and no space after colons.
        QVERIFY(!json.contains('\n') && !json.contains(": "));
        // Ids are written in upper case without braces.
        QVERIFY(json.contains(f.project.id.toString(QUuid::WithoutBraces).toUpper().toLatin1()));
        QVERIFY(json.contains("\"checkedAt\":\"2026-09-30T12:00:00Z\""));
        QVERIFY(json.contains("\"generatedAt\":\"2026-10-01T12:00:00Z\""));
        // A single check has no change, so the key is left out.
        QVERIFY(!json.contains("\"change\""));
        QCOMPARE(WidgetSnapshot::decode(json), s);
        // The fixed sample must also survive a round trip.
        QCOMPARE(WidgetSnapshot::decode(WidgetSnapshot::sample().encode()), WidgetSnapshot::sample());
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");
        // A lower-case id must be accepted even though writing uses upper case.
        const QByteArray id = "\"id\":\"0f8fad5b-d9cb-469f-a165-70867728950e\"";
        const QByteArray brand = "{" + id + ",\"brand\":\"A\",\"assistant\":\"ChatGPT\",\"trend\":[1],\"fog\":[]";
        QTest::newRow("lower-case id, nulls and unknown keys")
            << "{\"generatedAt\":\"2026-10-01T00:00:00Z\",\"x\":1,\"brands\":[" + brand
                   + ",\"visibility\":null,\"change\":null,\"checkedAt\":null,\"extra\":true}]}"
            << true;
        // 02:00 at +02:00 is the same instant as midnight UTC, which reading() checks.
        QTest::newRow("offset date") << QByteArray("{\"generatedAt\":\"2026-10-01T02:00:00+02:00\",\"brands\":[]}") << true;
        // Each row from here on lacks something required or has the wrong type, and must make
        // decode throw.
        QTest::newRow("no brands") << QByteArray("{\"generatedAt\":\"2026-10-01T00:00:00Z\"}") << false;
        QTest::newRow("date without zone") << QByteArray("{\"generatedAt\":\"2026-10-01T00:00:00\",\"brands\":[]}") << false;
        QTest::newRow("brand without fog")
            << "{\"generatedAt\":\"2026-10-01T00:00:00Z\",\"brands\":[{" + id
                   + ",\"brand\":\"A\",\"assistant\":\"ChatGPT\",\"trend\":[]}]}"
            << false;
        QTest::newRow("fraction in the trend")
            << "{\"generatedAt\":\"2026-10-01T00:00:00Z\",\"brands\":[" + QByteArray(brand).replace("[1]", "[1.5]") + "}]}" << false;
        QTest::newRow("fog without instead")
            << "{\"generatedAt\":\"2026-10-01T00:00:00Z\",\"brands\":[" + QByteArray(brand).replace("\"fog\":[]", "\"fog\":[{\"prompt\":\"p\"}]") + "}]}"
            << false;
        QTest::newRow("not JSON") << QByteArray("{") << false;
    }
    void reading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        if (reads) {
            const WidgetSnapshot s = WidgetSnapshot::decode(json);
            // Every accepted row stands for midnight UTC on the same day, whatever its offset.
            QCOMPARE(s.generatedAt, QDateTime(QDate(2026, 10, 1), QTime(0, 0), Qt::UTC));
        } else {
            // Rejected input must throw DecodingError rather than give a partial snapshot.
            QVERIFY_THROWS_EXCEPTION(DecodingError, WidgetSnapshot::decode(json));
        }
    }

    // The file is outside input: whatever lies at the path, reading ends promptly with a
    // snapshot or with none.
    void readingAFileOnlyTakesAPlainFileOfBoundedSize_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("reads");
        QTest::newRow("valid") << "valid" << true;
        QTest::newRow("exactly at the limit") << "at limit" << true;
        QTest::newRow("one byte over the limit") << "over limit" << false;
        QTest::newRow("named pipe without a writer") << "fifo" << false;
        QTest::newRow("link to an endless device") << "device" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("missing") << "missing" << false;
    }
    void readingAFileOnlyTakesAPlainFileOfBoundedSize()
    {
        QFETCH(QString, kind);
        QFETCH(bool, reads);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("widget.json"));
        const QByteArray valid = WidgetSnapshot::sample().encode();
        // Padding after the JSON value keeps the content valid at any size.
        const auto padded = [&](qint64 size) { return valid + QByteArray(size - valid.size(), ' '); };
        QFile file(path);
        if (kind == QLatin1String("valid") || kind.endsWith(QLatin1String("limit"))) {
            QVERIFY(file.open(QIODevice::WriteOnly));
            // "at limit" is exactly maxFileSize bytes and "over limit" one byte more, and only the
            // first may be read.
            const qint64 size = kind == QLatin1String("valid")   ? valid.size()
                : kind == QLatin1String("at limit")              ? WidgetSnapshot::maxFileSize
                                                                 : WidgetSnapshot::maxFileSize + 1;
            file.write(padded(size));
            file.close();
        } else if (kind == QLatin1String("fifo")) {
            // Opening a FIFO that has no writer would normally block, so read must notice that the
            // path is not a plain file.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("device")) {
            // A link to /dev/zero never ends, so only a size limit or a type check stops the read.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == QLatin1String("folder")) {
            // For "missing" nothing is made at the path.
            QVERIFY(QDir().mkpath(path));
        }
        const auto read = WidgetSnapshot::read(path);
        QCOMPARE(bool(read), reads);
        if (reads)
            QCOMPARE(*read, WidgetSnapshot::sample());
    }

    void sampleIsFixedAndBuiltOnce()
    {
        const WidgetSnapshot &s = WidgetSnapshot::sample();
        // Both calls give the same object, so the sample is built only once.
        QCOMPARE(&s, &WidgetSnapshot::sample());
        QCOMPARE(s.brands.size(), 3);
        QStringList rows;
        for (const auto &b : s.brands) {
            QCOMPARE(b.assistant, QStringLiteral("ChatGPT"));
            // Every sample brand is shown as checked at the moment the sample was made.
            QCOMPARE(b.checkedAt, std::optional<QDateTime>(s.generatedAt));
            QStringList trend;
            for (int v : b.trend)
                trend.append(QString::number(v));
            QStringList fog;
            for (const auto &f : b.fog)
                fog.append(f.prompt + ": " + f.instead.join(", "));
            // Each brand is flattened to "name visibility change [trend] {prompt: competitors;
            // ...}" so the whole sample fits in one comparison.
            rows.append(QStringLiteral("%1 %2 %3 [%4] {%5}").arg(b.brand).arg(*b.visibility).arg(*b.change)
                            .arg(trend.join(','), fog.join("; ")));
        }
        QCOMPARE(rows, (QStringList{
                           "Brightlane 58 6 [44,48,52,50,52,58] {Cheapest CRM with email tracking: Corvia; CRM that works in Gmail: Relaydesk}",
                           "Northwind 76 2 [70,72,74,74,76] {}",
                           "Kitepost 22 -12 [36,34,35,34,22] {Best wiki for startups: Coda}",
                       }));
        QVERIFY(s.brands.at(0).id != s.brands.at(1).id);
    }

    void fileLivesInTheSharedGroupFolder()
    {
        // fileURL gives an optional path; here it lies in a group folder under share in the
        // scratch home.
        const auto path = WidgetSnapshot::fileURL();
        QVERIFY(path);
        QCOMPARE(*path, m_home.filePath(QStringLiteral("share/Q2TTWX7PLN.com.ostenwhyte.corvane/widget.json")));
        QFile::remove(*path);
        // With the file gone, read gives nothing.
        QVERIFY(!WidgetSnapshot::read());

        Fixture f;
        f.check(QStringLiteral("chatgpt"), {QStringLiteral("HubSpot.")});
        WidgetHost::refresh({f.project});
        const auto read = WidgetSnapshot::read();
        QVERIFY(read);
        // The clock is held, so a snapshot built here has the same generatedAt as the one refresh
        // wrote.
        QCOMPARE(*read, WidgetSnapshot(QList<Project>{f.project}));

        // A failed write is ignored.
        QFile::remove(*path);
        // A folder at the file's path makes each write fail.
        QVERIFY(QDir().mkpath(*path));
        // refresh swallows the failure, whereas write itself throws AppError.
        WidgetHost::refresh({});
        QVERIFY_THROWS_EXCEPTION(AppError, WidgetSnapshot(QList<Project>{}).write());
        // The folder is removed so the path is free for later runs.
        QVERIFY(QDir(*path).removeRecursively());
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestWidgetSnapshot)
#include "TestWidgetSnapshot.moc"
