// Reading the forecast the app leaves for the widget: any file that is not a good snapshot gives
// the empty one, every request reads anew, and previews show the sample.

#include "model/Clock.h"
#include "base/Text.h"
#include "widget/ForecastProvider.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;

namespace {

// Fixed UTC instant the mock clock is reset to before each test, so every expected date is exact;
// for example the reload time 1800 seconds on is 10:00 UTC.
const QDateTime start(QDate(2026, 10, 1), QTime(9, 30), Qt::UTC);

// A failed check here returns only from this helper, so the calling test is marked failed but goes
// on. WriteOnly on a QFile truncates, so the bytes replace any earlier contents.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The sample cut down to one brand carrying `name`, so two written files differ only in that name
// and a comparison shows which one was read.
WidgetSnapshot named(const QString &name)
{
    WidgetSnapshot s = WidgetSnapshot::sample();
    s.brands.resize(1);
    s.brands[0].brand = name;
    return s;
}

} // namespace

class TestForecastProvider : public QObject {
    Q_OBJECT

    ScopedMockClock m_clock{start};
    QTemporaryDir m_dir;

    // Every test uses this one path in the shared temporary folder, which is why init removes the
    // file first.
    QString file() const { return m_dir.filePath(QStringLiteral("widget.json")); }

private slots:
    void init()
    {
        // Resets the clock because eachRequestReadsTheFileAnew advances it; removing the file
        // makes "no file" the starting state unless a row writes one.
        m_clock.set(start);
        QFile::remove(file());
    }

    void faultyFilesGiveTheEmptySnapshot_data()
    {
        // A null QByteArray means nothing is written, while QByteArray("") is not null and writes
        // an empty file.
        QTest::addColumn<QByteArray>("content"); // absent: no file
        QTest::addColumn<bool>("folder");
        QTest::newRow("no shared folder") << QByteArray() << false;
        QTest::newRow("no file") << QByteArray() << true;
        QTest::newRow("empty file") << QByteArray("") << true;
        QTest::newRow("invalid JSON") << QByteArray("{\"generatedAt\":") << true;
        QTest::newRow("a list") << QByteArray("[]") << true;
        // Swaps the sample's formatted generatedAt text for another wording, so the file stays
        // valid JSON and only the date format is wrong.
        QTest::newRow("dates not ISO 8601")
            << QByteArray(WidgetSnapshot::sample().encode()).replace(
                   text::formatDate(WidgetSnapshot::sample().generatedAt).toLatin1(), "1 October 2026")
            << true;
    }
    void faultyFilesGiveTheEmptySnapshot()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, folder);
        if (!content.isNull())
            write(file(), content);
        // Without a folder the provider gets no path at all, not a path to a missing file.
        const ForecastProvider provider(folder ? std::optional<QString>(file()) : std::nullopt);
        const Timeline timeline = provider.timeline();
        // The fallback is one entry dated now, with no brands and generatedAt also now.
        QCOMPARE(timeline.entries.size(), 1);
        QCOMPARE(timeline.entries[0].date, start);
        QVERIFY(timeline.entries[0].snapshot.brands.isEmpty());
        QCOMPARE(timeline.entries[0].snapshot.generatedAt, start);
        // The widget tries again later all the same.
        QCOMPARE(timeline.reloadAfter, start.addSecs(1800));
    }

    void eachRequestReadsTheFileAnew()
    {
        write(file(), named(QStringLiteral("First")).encode());
        const ForecastProvider provider(file());
        const Timeline first = provider.timeline();
        QCOMPARE(first.entries.size(), 1);
        QCOMPARE(first.entries[0].date, start);
        QCOMPARE(first.entries[0].snapshot, named(QStringLiteral("First")));
        QCOMPARE(first.reloadAfter, start.addSecs(1800));

        write(file(), named(QStringLiteral("Second")).encode());
        // Moves the clock 60 seconds, so the second entry is dated start plus 60 and cannot be a
        // cached copy of the first.
        m_clock.advance(60);
        const Timeline second = provider.timeline();
        QCOMPARE(second.entries[0].snapshot.brands[0].brand, QStringLiteral("Second"));
        QCOMPARE(second.entries[0].date, start.addSecs(60));
        // snapshot(false) also returns what the file holds now, not the sample.
        QCOMPARE(provider.snapshot(false).snapshot.brands[0].brand, QStringLiteral("Second"));
    }

    void previewsShowTheSampleWhateverTheFile()
    {
        // init has removed the file, so only the preview calls can show brands.
        const ForecastProvider provider(file());
        QCOMPARE(provider.placeholder().snapshot, WidgetSnapshot::sample());
        QCOMPARE(provider.snapshot(true).snapshot, WidgetSnapshot::sample());
        QCOMPARE(provider.snapshot(true).date, start);
        QVERIFY(provider.snapshot(false).snapshot.brands.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestForecastProvider)
#include "TestForecastProvider.moc"
