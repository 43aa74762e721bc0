// Keeping the widget current: a read at start, another 1800 seconds after each read, and one at
// once when the app replaces the file.

#include "model/Clock.h"
#include "widget/WidgetTimeline.h"

#include <QDir>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace corvane;

namespace {

const QDateTime start(QDate(2026, 10, 1), QTime(9, 30), Qt::UTC);

WidgetSnapshot named(const QString &name)
{
    WidgetSnapshot s = WidgetSnapshot::sample();
    s.brands.resize(1);
    s.brands[0].brand = name;
    return s;
}

// Writes as the app does: a temporary file renamed over the old one.
void replace(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    QVERIFY(file.commit());
}

QString firstBrand(const WidgetTimeline &timeline)
{
    const auto &brands = timeline.entry().snapshot.brands;
    return brands.isEmpty() ? QString() : brands.first().brand;
}

// A timeline over a file holding the brand "First", whose planned reads are recorded.
struct Followed {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("widget.json"));
    QList<QDateTime> scheduled;
    WidgetTimeline timeline{ForecastProvider(file)};

    Followed()
    {
        replace(file, named(QStringLiteral("First")).encode());
        timeline.setScheduler([this](const QDateTime &when) { scheduled.append(when); });
    }
};

// A clock whose second reading runs `meanwhile` first: the provider reads the clock before and
// after it reads the file, so that is something happening while the widget reads.
class ClockDuringARead : public ScopedMockClock {
public:
    ClockDuringARead(const QDateTime &now, std::function<void()> meanwhile)
        : ScopedMockClock(now), m_meanwhile(std::move(meanwhile))
    {
    }

protected:
    QDateTime currentDateTimeUtc() const override
    {
        if (++m_readings == 2)
            m_meanwhile();
        return ScopedMockClock::currentDateTimeUtc();
    }

private:
    std::function<void()> m_meanwhile;
    mutable int m_readings = 0;
};

} // namespace

class TestWidgetTimeline : public QObject {
    Q_OBJECT

    ScopedMockClock m_clock{start};

private slots:
    void init()
    {
        m_clock.set(start);
    }

    void readsAgain1800SecondsAfterEachRead()
    {
        Followed f;
        QSignalSpy changed(&f.timeline, &WidgetTimeline::entryChanged);
        f.timeline.start();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(f.timeline.entry().date, start);
        QCOMPARE(firstBrand(f.timeline), QStringLiteral("First"));
        QCOMPARE(f.scheduled, QList<QDateTime>{start.addSecs(1800)});

        // The scheduled time comes: the file is read again, and the next read is planned from then.
        replace(f.file, named(QStringLiteral("Second")).encode());
        m_clock.advance(1800);
        f.timeline.reload();
        QCOMPARE(firstBrand(f.timeline), QStringLiteral("Second"));
        QCOMPARE(f.timeline.entry().date, start.addSecs(1800));
        QCOMPARE(f.scheduled.last(), start.addSecs(3600));
        QCOMPARE(f.timeline.nextReload(), start.addSecs(3600));
    }

    void replacingTheFileIsSeenAtOnce()
    {
        Followed f;
        f.timeline.start();
        for (const QString &name : {QStringLiteral("Second"), QStringLiteral("Third")}) {
            replace(f.file, named(name).encode());
            QTRY_COMPARE(firstBrand(f.timeline), name);
        }
        // Each of those reads planned its own next one.
        QVERIFY(f.scheduled.size() >= 3);

        // A file removed reads as no forecast.
        QVERIFY(QFile::remove(f.file));
        QTRY_COMPARE(firstBrand(f.timeline), QString());
    }

    void aFolderMadeLaterIsFollowedToo()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("group"));
        const QString file = folder + QStringLiteral("/widget.json");
        WidgetTimeline timeline{ForecastProvider(file)};
        timeline.setScheduler([](const QDateTime &) {});
        timeline.start();
        QCOMPARE(firstBrand(timeline), QString());
        QCOMPARE(timeline.watchedPaths(), QStringList{QDir(dir.path()).absolutePath()});

        QVERIFY(QDir().mkpath(folder));
        replace(file, named(QStringLiteral("First")).encode());
        QTRY_COMPARE(firstBrand(timeline), QStringLiteral("First"));
        QVERIFY(timeline.watchedPaths().contains(QDir(folder).absolutePath()));
    }

    // The app's first save can make the folder and the file while the widget is reading; the
    // forecast shows all the same, without waiting for the app's next save.
    void aFirstSaveDuringTheReadIsSeen()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("group"));
        const QString file = folder + QStringLiteral("/widget.json");
        ClockDuringARead clock(start, [&] {
            QVERIFY(QDir().mkpath(folder));
            replace(file, named(QStringLiteral("First")).encode());
        });
        WidgetTimeline timeline{ForecastProvider(file)};
        timeline.setScheduler([](const QDateTime &) {});
        timeline.start();
        QTRY_COMPARE(firstBrand(timeline), QStringLiteral("First"));
        QVERIFY(timeline.watchedPaths().contains(QDir(folder).absolutePath()));
    }

    void theDefaultTimerWaitsUntilTheReloadTime()
    {
        QTemporaryDir dir;
        WidgetTimeline timeline{ForecastProvider(dir.filePath(QStringLiteral("widget.json")))};
        timeline.start();
        QVERIFY(timeline.reloadTimer().isActive());
        QVERIFY(timeline.reloadTimer().isSingleShot());
        QCOMPARE(timeline.reloadTimer().interval(), 1800 * 1000);
    }
};

QTEST_GUILESS_MAIN(TestWidgetTimeline)
#include "TestWidgetTimeline.moc"
