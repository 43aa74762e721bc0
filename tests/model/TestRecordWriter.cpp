/*
 * Tests that coding::encode() and RecordWriter write exactly the bytes that Qt's QJsonDocument
 * writes for coding::toJson() of the same projects. That reference output comes from byDocument().
 * The test projects come from awkwardProject(), which puts one hard text into every string field,
 * with all the optional fields either absent or present. Other tests write a multi-megabyte file
 * through Store and a QBuffer, and use NarrowDevice to write to a device that takes only part of
 * each write or runs out of room.
 */
#include "model/Project.h"
#include "model/RecordWriter.h"
#include "model/Store.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace corvane;

namespace {

// Every unit of the Basic Multilingual Plane but the surrogates.
QString everyUnit()
{
    // Counts from 0 to 0xFFFF and skips 0xD800–0xDFFF, leaving 63488 units.
    QString s;
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        if (u < 0xD800 || u > 0xDFFF)
            s.append(QChar(char16_t(u)));
    }
    return s;
}

// Texts whose JSON form has every kind of escape: controls, quotation marks,
// backslashes, characters of every length in UTF-8, and surrogates alone, in
// pairs and the wrong way round.
QStringList awkwardTexts()
{
    // The high and low halves of one surrogate pair, used below alone, in order and reversed.
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    return {QString(), QStringLiteral("plain"), everyUnit(), QString(high), QString(low),
            QStringLiteral("a") + high, QString(high) + QStringLiteral("a"), QString(low) + high,
            QString(high) + low + QStringLiteral(" pair"), QStringLiteral("x") + high + high + low,
            QStringLiteral("\"quoted\" \\ back/slash\t\n\r\b\f\x01\x1f\x7f"),
            QStringLiteral("Über café – “quotes” 😀 中文")};
}

// Puts s into every string field. everyOptional decides whether the optional fields are set or
// left empty, and a default-constructed prompt, answer and run are added each time.
Project awkwardProject(const QString &s, bool everyOptional)
{
    Project p;
    p.name = s;
    p.brand = QStringLiteral("brand ") + s;
    p.aliases = {s, QString()};
    p.competitors = everyOptional ? QStringList{s} : QStringList{};
    Prompt q;
    q.text = s;
    q.archived = everyOptional;
    if (everyOptional)
        q.tags = QStringList{s, QStringLiteral("smb")};
    p.prompts = {q, Prompt{}};
    Run r;
    r.host = s;
    r.mode = QStringLiteral("plan");
    Answer a;
    a.promptID = q.id;
    a.text = s + s;
    if (everyOptional) {
        a.sources = QList<Source>{Source{s, s}, Source{QStringLiteral("https://example.com"), std::nullopt}};
        a.sentiment = s;
        a.brandsNamed = QStringList{};
        a.model = s;
        r.model = s;
    }
    // The second answer has an empty source list and a set brandsNamed, whatever everyOptional is.
    r.answers = {a, Answer{q.id, QString(), QList<Source>{}, std::nullopt, QStringList{s}, std::nullopt}};
    p.runs = {r, Run{}};
    if (everyOptional) {
        p.website = s;
        p.country = s;
        p.schedule = s;
        // -(2^53 + 1) cannot be held exactly as a double.
        p.samples = -9007199254740993LL;
        p.models = QStringList{};
        p.editedAt = QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    }
    // The dates sit at the two ends of the four-digit year range.
    p.createdAt = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
    return p;
}

// A device that takes at most `burst` bytes a write, as a pipe or a busy disk
// may, and `room` bytes in all, as a filling disk does; past that it refuses
// with the system's reason.
class NarrowDevice : public QIODevice {
public:
    // The device opens itself for writing, so the writer can use it as soon as it is made.
    NarrowDevice(qint64 burst, qint64 room) : m_burst(burst), m_room(room) { open(QIODevice::WriteOnly); }
    QByteArray taken;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        // Takes the smallest of the request, the burst and the room left; for example, with a
        // burst of 1000, room of 5500 and 5000 bytes already taken, 500 bytes are taken.
        const qint64 n = std::min({len, m_burst, m_room - qint64(taken.size())});
        // Once the room is used up, every write fails with -1 and leaves the error string that the
        // test expects the writer to keep.
        if (n <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        taken.append(data, n);
        return n;
    }

private:
    qint64 m_burst;
    qint64 m_room;
};

// The reference output: Qt's own serialisation of each project's JSON in a single array.
QByteArray byDocument(const QList<Project> &projects, QJsonDocument::JsonFormat format)
{
    QJsonArray a;
    for (const Project &p : projects)
        a.append(coding::toJson(p));
    return QJsonDocument(a).toJson(format);
}

} // namespace

class TestRecordWriter : public QObject {
    Q_OBJECT
private slots:
    void writesExactlyWhatQtsWriterWrites_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("everyOptional");
        const QStringList texts = awkwardTexts();
        for (qsizetype i = 0; i < texts.size(); ++i) {
            QTest::addRow("text %lld, optionals absent", qlonglong(i)) << texts.at(i) << false;
            QTest::addRow("text %lld, every optional", qlonglong(i)) << texts.at(i) << true;
        }
    }
    void writesExactlyWhatQtsWriterWrites()
    {
        QFETCH(QString, text);
        QFETCH(bool, everyOptional);
        const Project p = awkwardProject(text, everyOptional);
        // The second project has the opposite choice of optionals, so each list has both shapes.
        const QList<Project> list{p, awkwardProject(QStringLiteral("second"), !everyOptional)};
        QCOMPARE(coding::encode(list, true), byDocument(list, QJsonDocument::Indented));
        QCOMPARE(coding::encode(list, false), byDocument(list, QJsonDocument::Compact));
        QCOMPARE(coding::encode(p, false), QJsonDocument(coding::toJson(p)).toJson(QJsonDocument::Compact));
        QCOMPARE(coding::encode(p, true), QJsonDocument(coding::toJson(p)).toJson(QJsonDocument::Indented));
    }

    void emptyListIsWrittenAsQtWritesIt()
    {
        QCOMPARE(coding::encode(QList<Project>{}, true), byDocument({}, QJsonDocument::Indented));
        QCOMPARE(coding::encode(QList<Project>{}, false), byDocument({}, QJsonDocument::Compact));
    }

    void largeFileGoesOutInPiecesWithTheSameBytes()
    {
        // Several megabytes, so the writer hands the file more than one piece.
        Project p = awkwardProject(QStringLiteral("big"), true);
        const QString text = QStringLiteral("A long answer with \"quotes\", a line break\nand Über. ").repeated(200);
        for (int i = 0; i < 400; ++i)
            p.runs.first().answers.append(Answer{p.prompts.first().id, text + QString::number(i), std::nullopt,
                                                 std::nullopt, std::nullopt, std::nullopt});
        const QList<Project> list{p};
        const QByteArray expected = byDocument(list, QJsonDocument::Indented);
        // The answers appended above make the expected output larger than 4 MiB.
        QVERIFY(expected.size() > 4 * 1024 * 1024);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("projects.json"));
        Store store(path);
        store.add(p);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QCOMPARE(store.projects().size(), 1);
        // The file must hold Qt's form of exactly the projects the store holds after the add.
        QCOMPARE(written, byDocument(store.projects(), QJsonDocument::Indented));

        QBuffer device;
        QVERIFY(device.open(QIODevice::WriteOnly));
        RecordWriter writer(device, RecordWriter::Layout::Indented);
        writer.write(list);
        QVERIFY(writer.written());
        QCOMPARE(device.data(), expected);
    }

    // A write that takes part of a piece is no failure yet: the rest is
    // offered again, and a device that then refuses keeps its reason.
    void aPieceTakenInPartsGoesWholeOrLeavesTheReason_data()
    {
        QTest::addColumn<qint64>("burst");
        QTest::addColumn<qint64>("room");
        QTest::addColumn<bool>("whole");
        // 2^40 bytes serves as a burst or room that is never reached.
        constexpr qint64 plenty = qint64(1) << 40;
        QTest::newRow("a little at a time") << qint64(1000) << plenty << true;
        // Unlimited burst: one write fills the 5000 bytes of room, and the next write is refused.
        QTest::newRow("full part way") << plenty << qint64(5000) << false;
        QTest::newRow("full part way, a little at a time") << qint64(1000) << qint64(5500) << false;
    }
    void aPieceTakenInPartsGoesWholeOrLeavesTheReason()
    {
        QFETCH(qint64, burst);
        QFETCH(qint64, room);
        QFETCH(bool, whole);
        const QList<Project> list{awkwardProject(QStringLiteral("x").repeated(1000), true)};
        const QByteArray expected = coding::encode(list, true);
        QVERIFY(expected.size() > 6000);
        NarrowDevice device(burst, room);
        RecordWriter writer(device, RecordWriter::Layout::Indented);
        writer.write(list);
        QCOMPARE(writer.written(), whole);
        if (whole) {
            QCOMPARE(device.taken, expected);
        } else {
            // The device keeps exactly the first room bytes of the output, none skipped and none
            // repeated.
            QCOMPARE(device.taken, expected.left(room));
            QCOMPARE(device.errorString(), QStringLiteral("No space left on device"));
        }
    }

    void deviceThatRefusesIsNoticed()
    {
        QBuffer device;
        // A read-only buffer refuses every write, so written() must report the failure.
        QVERIFY(device.open(QIODevice::ReadOnly));
        RecordWriter writer(device, RecordWriter::Layout::Compact);
        writer.write(QList<Project>{awkwardProject(QStringLiteral("x"), true)});
        QVERIFY(!writer.written());
    }
};

QTEST_GUILESS_MAIN(TestRecordWriter)
#include "TestRecordWriter.moc"
