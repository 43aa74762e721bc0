/*
 * Checks the CSV export of answers. Three helpers do the parsing. answerField cuts one answer's
 * field out of a one-row export, column collects one field from every row, and contents reads a
 * written file back. The slots cover quoting, the per-run ask count, blank fields for an answer
 * whose prompt ID is unknown, file names with slashes or NULs, and a write that replaces an older,
 * longer file or throws AppError when it can't write.
 */
#include "analysis/AnswersCSV.h"

#include "common/Fixtures.h"
#include "base/AppError.h"
#include "base/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using namespace corvane::testing;

namespace {

// A UTC instant, so the first field of each row is the same text on any machine; answerField's
// fixed prefix begins with it.
const QDateTime checkedAt = *text::parseDate(QStringLiteral("2025-03-04T10:20:30Z"));

// The CSV of Acme with one prompt and one check holding one answer of `text`.
QString answerField(const QString &text)
{
    Project p = acme();
    p.prompts.append(prompt(QStringLiteral("best CRM")));
    p.runs.append(run(checkedAt, {answer(p.prompts.first(), text)}));
    // An answer that holds line breaks runs over several of these lines, so they are joined again
    // below.
    const QStringList lines = AnswersCSV::text(p).split(u'\n');
    // The answer is the last field; the rest of the line is fixed.
    const QString fixed = QStringLiteral(
        "\"2025-03-04T10:20:30Z\",\"chatgpt\",\"plan\",\"\",\"best CRM\",\"1\",\"\",\"no\",\"\",\"\",\"\",\"\",");
    // mid(1) drops the header line. The join puts back the line feeds that split took out of the
    // answer, and mid then cuts the prefix, leaving the answer's quoted field as written.
    return lines.mid(1).join(u'\n').mid(fixed.size());
}

// Splitting on the quote-comma-quote between fields only works because every field is quoted.
// Index 0 keeps a leading quote and the last field a trailing one, so the tests ask only for inner
// fields.
QStringList column(const QString &csv, int index)
{
    QStringList out;
    for (const QString &line : csv.split(u'\n').mid(1))
        out.append(line.split(QStringLiteral("\",\"")).at(index));
    return out;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty array, and the comparison with the expected text then
    // fails.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestAnswersCSV : public QObject {
    Q_OBJECT

private slots:
    void everyFieldIsQuoted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "No idea." << "\"No idea.\"";
        QTest::newRow("empty") << "" << "\"\"";
        // A quote inside the answer is written twice, and the field keeps its outer quotes.
        QTest::newRow("quotes written twice") << "He said \"hi\"" << "\"He said \"\"hi\"\"\"";
        QTest::newRow("comma and line breaks kept") << "a, b\r\nc\nd" << "\"a, b\r\nc\nd\"";
    }
    void everyFieldIsQuoted()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(answerField(text), field);
    }

    void askCountsEachPromptWithinItsRunAndUnknownPromptsStayBlank()
    {
        Project p = acme();
        p.prompts = {prompt(QStringLiteral("best CRM"), false, QStringList{"smb", "tools"}),
                     prompt(QStringLiteral("cheap CRM"), true)};
        const Prompt &best = p.prompts.at(0);
        const Prompt &cheap = p.prompts.at(1);
        // The first run asks best, cheap, best and a prompt ID the project doesn't have, so the
        // ask counts are 1, 1, 2, 1. The second run starts its own count, so best is 1 again
        // there, with host claude.
        p.runs = {run(checkedAt, {answer(best), answer(cheap), answer(best), answer(QUuid::createUuid())}),
                  run(checkedAt.addDays(1), {answer(best)}, QStringLiteral("claude"))};

        const QString csv = AnswersCSV::text(p);

        QCOMPARE(csv.split(u'\n').first(), AnswersCSV::header);
        QCOMPARE(column(csv, 4), (QStringList{"best CRM", "cheap CRM", "best CRM", "", "best CRM"}));
        QCOMPARE(column(csv, 5), (QStringList{"1", "1", "2", "1", "1"}));
        // The tags are joined by one space, and both the cheap prompt and the unknown one leave
        // this field empty.
        QCOMPARE(column(csv, 6), (QStringList{"smb tools", "", "smb tools", "", "smb tools"}));
        QCOMPARE(column(csv, 1), (QStringList{"chatgpt", "chatgpt", "chatgpt", "chatgpt", "claude"}));
        // No line feed after the last line; a project without answers is the header alone.
        QVERIFY(!csv.endsWith(u'\n'));
        // A project without runs gives the header with no line feed after it.
        QCOMPARE(AnswersCSV::text(acme()), AnswersCSV::header);
    }

    void fileNameIsNeverAPath_data()
    {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Acme" << "Acme answers.csv";
        // Each slash turns into a hyphen, so the name can't reach into another folder, and the NUL
        // is removed without leaving anything in its place.
        QTest::newRow("slashes") << "AC/DC/" << "AC-DC- answers.csv";
        QTest::newRow("a NUL") << QStringLiteral("Ac") + QChar(0) + QStringLiteral("me") << "Acme answers.csv";
    }
    void fileNameIsNeverAPath()
    {
        QFETCH(QString, brand);
        QFETCH(QString, name);
        Project p = acme();
        p.brand = brand;
        QCOMPARE(AnswersCSV::fileName(p), name);
    }

    void writeReplacesTheFileWholeAndNamesOneItCannotWrite()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Project p = acme();
        p.prompts.append(prompt(QStringLiteral("best CRM")));
        p.runs.append(run(checkedAt, {answer(p.prompts.first(), QStringLiteral("Acme."))}));
        const QString path = dir.filePath(QStringLiteral("Acme answers.csv"));
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        // 500 bytes, more than the new text, so any bytes of the old file left after the write
        // would make the comparison fail.
        earlier.write(QByteArray(500, 'x'));
        earlier.close();

        AnswersCSV::write(p, path);
        // UTF-8 without a byte-order mark, nothing left of the longer earlier file.
        QCOMPARE(contents(path), AnswersCSV::text(p).toUtf8());

        // A file that cannot be written says which.
        const QString blocked = dir.filePath(QStringLiteral("blocked.csv"));
        // A folder at the target path makes the write fail. The error's description then names the
        // file by its name, not its full path.
        QVERIFY(QDir().mkpath(blocked));
        try {
            AnswersCSV::write(p, blocked);
            QFAIL("the write into a folder's place succeeded");
        } catch (const AppError &error) {
            QVERIFY2(error.description().startsWith(QStringLiteral("Couldn't save the answers as blocked.csv (")),
                     qPrintable(error.description()));
        }
        // The failed write leaves the folder where it was.
        QVERIFY(QFileInfo(blocked).isDir());
        // A missing parent folder also makes the write throw.
        QVERIFY_THROWS_EXCEPTION(AppError, AnswersCSV::write(p, dir.filePath(QStringLiteral("none/x.csv"))));
    }
};

QTEST_GUILESS_MAIN(TestAnswersCSV)
#include "TestAnswersCSV.moc"
