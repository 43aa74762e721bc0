#include "model/CloudSync.h"
#include "model/Text.h"

#include <QCoreApplication>
#include <QTest>

using namespace corvane;

namespace {
const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1790812800, Qt::UTC);

QUuid uuid(int n) { return *text::parseUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QChar(u'0'))); }

Answer answer(const QUuid &prompt, bool read)
{
    Answer a;
    a.promptID = prompt;
    a.text = QStringLiteral("Acme is good.");
    if (read)
        a.sentiment = QStringLiteral("positive");
    return a;
}

Run run(int id, qint64 minutes, QList<Answer> answers = {})
{
    Run r;
    r.id = uuid(id);
    r.at = t0.addSecs(minutes * 60);
    r.host = QStringLiteral("chatgpt");
    r.mode = QStringLiteral("plan");
    r.answers = std::move(answers);
    return r;
}

Prompt prompt(int id, const QString &text)
{
    Prompt p;
    p.id = uuid(id);
    p.text = text;
    return p;
}

Project project()
{
    Project p;
    p.id = uuid(1);
    p.name = QStringLiteral("Acme");
    p.brand = QStringLiteral("Acme");
    p.createdAt = t0;
    p.editedAt = t0;
    p.prompts = {prompt(100, QStringLiteral("best crm")), prompt(101, QStringLiteral("cheap crm"))};
    return p;
}

QList<QUuid> runIds(const Project &p)
{
    QList<QUuid> ids;
    for (const Run &r : p.runs)
        ids.append(r.id);
    return ids;
}
} // namespace

class TestCloudSync : public QObject {
    Q_OBJECT
private slots:
    void equalCopiesMergeToEitherCopy()
    {
        Project p = project();
        p.runs = {run(10, 1, {answer(uuid(100), true)}), run(11, 2)};
        QCOMPARE(CloudSync::merge(p, p), p);
    }

    void newerSettingsAndBothCopiesRuns()
    {
        Project local = project();
        Project remote = project();
        local.editedAt = t0.addSecs(3600);
        local.competitors = {QStringLiteral("Globex")};
        local.runs = {run(10, 1)};
        remote.runs = {run(10, 1), run(12, 3), run(11, 2)};

        const Project merged = CloudSync::merge(local, remote);
        QCOMPARE(merged.competitors, QStringList{QStringLiteral("Globex")});
        QCOMPARE(merged.editedAt, local.editedAt);
        QCOMPARE(runIds(merged), (QList<QUuid>{uuid(10), uuid(11), uuid(12)}));
        QVERIFY(merged != remote);
        QCOMPARE(CloudSync::merge(remote, local), merged);
    }

    void sharedRunKeepsTheMoreReadVersion_data()
    {
        QTest::addColumn<int>("olderRead");
        QTest::addColumn<int>("newerRead");
        QTest::addColumn<bool>("olderWins");
        QTest::newRow("older read more") << 3 << 1 << true;
        QTest::newRow("equal counts") << 2 << 2 << false;
        QTest::newRow("newer read more") << 0 << 1 << false;
    }
    void sharedRunKeepsTheMoreReadVersion()
    {
        QFETCH(int, olderRead);
        QFETCH(int, newerRead);
        QFETCH(bool, olderWins);
        const auto version = [](int read, const QString &model) {
            QList<Answer> answers;
            for (int i = 0; i < 3; ++i)
                answers.append(answer(uuid(100), i < read));
            Run r = run(10, 1, answers);
            r.model = model;
            return r;
        };
        Project older = project();
        Project newer = project();
        newer.editedAt = t0.addSecs(60);
        older.runs = {version(olderRead, QStringLiteral("older"))};
        newer.runs = {version(newerRead, QStringLiteral("newer"))};
        const QString expected = olderWins ? QStringLiteral("older") : QStringLiteral("newer");
        for (const Project &merged : {CloudSync::merge(older, newer), CloudSync::merge(newer, older)}) {
            QCOMPARE(merged.runs.size(), 1);
            QCOMPARE(merged.runs[0].model, std::optional(expected));
        }
    }

    void readCountCountsSentimentOrNamedBrands()
    {
        Answer named = answer(uuid(100), false);
        named.brandsNamed = QStringList{};
        const Run r = run(10, 1, {answer(uuid(100), true), answer(uuid(100), false), named});
        QCOMPARE(CloudSync::readCount(r), 2);
    }

    void promptsOfKeptAnswersComeBackArchived()
    {
        Project older = project();
        Project newer = project();
        newer.editedAt = t0.addSecs(60);
        older.prompts.append(prompt(102, QStringLiteral("crm for agencies")));
        older.prompts.append(prompt(103, QStringLiteral("never asked")));
        older.prompts[1].text = QStringLiteral("old wording");
        newer.prompts = {prompt(101, QStringLiteral("cheap crm #price"))};
        newer.prompts[0].tags = QStringList{QStringLiteral("price")};
        older.runs = {run(10, 1, {answer(uuid(100), true), answer(uuid(102), false), answer(uuid(101), true)})};

        for (const Project &merged : {CloudSync::merge(older, newer), CloudSync::merge(newer, older)}) {
            QCOMPARE(merged.prompts.size(), 3);
            QCOMPARE(merged.prompts[0], newer.prompts[0]);
            QCOMPARE(merged.prompts[1].id, uuid(100));
            QCOMPARE(merged.prompts[1].text, QStringLiteral("best crm"));
            QVERIFY(merged.prompts[1].archived);
            QCOMPARE(merged.prompts[2].id, uuid(102));
            QVERIFY(merged.prompts[2].archived);
        }
    }

    void creationDateDecidesWithoutEdits()
    {
        Project a = project();
        Project b = project();
        a.editedAt.reset();
        b.editedAt.reset();
        a.name = QStringLiteral("A");
        b.name = QStringLiteral("B");
        b.createdAt = t0.addSecs(1);
        QCOMPARE(CloudSync::merge(a, b).name, QStringLiteral("B"));
        QCOMPARE(CloudSync::merge(b, a).name, QStringLiteral("B"));
        // Equal times: the store's own copy keeps its settings.
        b.createdAt = t0;
        QCOMPARE(CloudSync::merge(a, b).name, QStringLiteral("A"));
        QCOMPARE(CloudSync::merge(b, a).name, QStringLiteral("B"));
    }

    void aCopyWithoutRunsTakesTheOthersRuns()
    {
        Project empty = project();
        Project full = project();
        empty.editedAt = t0.addSecs(60);
        full.runs = {run(11, 2), run(10, 1)};
        QCOMPARE(runIds(CloudSync::merge(empty, full)), (QList<QUuid>{uuid(10), uuid(11)}));
        QCOMPARE(runIds(CloudSync::merge(full, empty)), (QList<QUuid>{uuid(10), uuid(11)}));
    }

    void runsAtTheSameTimeMergeInOneOrder()
    {
        // Two machines holding the same runs in different orders agree on
        // one result, so neither uploads the project back over ordering alone.
        Project a = project();
        Project b = project();
        b.editedAt = t0.addSecs(60);
        a.runs = {run(12, 5), run(10, 5), run(11, 5)};
        b.runs = {run(11, 5), run(12, 5), run(13, 4)};
        const Project ab = CloudSync::merge(a, b);
        QCOMPARE(runIds(ab), (QList<QUuid>{uuid(13), uuid(10), uuid(11), uuid(12)}));
        QCOMPARE(CloudSync::merge(b, a), ab);
        QCOMPARE(CloudSync::merge(ab, ab), ab);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestCloudSync test;
    return QTest::qExec(&test, argc, argv);
}
#include "TestCloudSync.moc"
