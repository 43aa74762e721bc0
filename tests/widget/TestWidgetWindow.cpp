// The widget's window: what it shows of the file, where a click leads, and how it keeps its size
// and place.

#include "common/GlanceTexts.h"
#include "model/Defaults.h"
#include "ui/theme/Theme.h"
#include "widget/WidgetCommand.h"
#include "widget/WidgetTimeline.h"
#include "widget/WidgetWindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QToolTip>

#include <memory>

using namespace corvane;
using corvane::testing::glanceTexts;

Q_DECLARE_METATYPE(corvane::WidgetFamily)
Q_DECLARE_METATYPE(std::optional<QPoint>)

namespace {

void replace(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    QVERIFY(file.commit());
}

// A widget whose window manager takes every drag it is handed, or none: it notes where the window
// stood, as far as Qt knew, when the drag was handed over, since the window manager is told the
// pointer's place mapped through it.
class HandingWidgetWindow : public WidgetWindow {
public:
    using WidgetWindow::WidgetWindow;
    bool managerTakesDrags = true;
    std::optional<QPoint> handedOverAt;

protected:
    bool handDragToWindowManager() override
    {
        handedOverAt = mapToGlobal(QPoint());
        return managerTakesDrags;
    }
};

} // namespace

class TestWidgetWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString settingsFile() const { return m_dir.filePath(QStringLiteral("corvane-widget.json")); }
    QString snapshotFile() const { return m_dir.filePath(QStringLiteral("widget.json")); }

    static QStringList shownTexts(const WidgetWindow &window) { return glanceTexts(window.tile()->view()); }

    static std::unique_ptr<WidgetWindow> shownWindow(Defaults &settings, std::optional<WidgetFamily> family)
    {
        auto window = std::make_unique<WidgetWindow>(settings, family);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("the window was not exposed");
        return window;
    }

private slots:
    void initTestCase() { Theme::registerFonts(); }

    void init()
    {
        QFile::remove(settingsFile());
        QFile::remove(snapshotFile());
    }

    void faultyFilesShowTheInvitation_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("invalid") << QByteArray("not json");
        QTest::newRow("dates not ISO 8601")
            << QByteArray("{\"generatedAt\":\"yesterday\",\"brands\":[]}");
    }
    void faultyFilesShowTheInvitation()
    {
        QFETCH(QByteArray, content);
        if (!content.isNull())
            replace(snapshotFile(), content);
        Defaults settings(settingsFile());
        for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large}) {
            WidgetWindow window(settings, family);
            WidgetTimeline timeline{ForecastProvider(snapshotFile())};
            timeline.setScheduler([](const QDateTime &) {});
            timeline.start();
            window.follow(&timeline);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCOMPARE(shownTexts(window), QStringList{QStringLiteral("Open Corvane to start a forecast.")});
        }
    }

    void aReplacedFileIsShownWithinASecond()
    {
        replace(snapshotFile(), "{}");
        Defaults settings(settingsFile());
        const auto window = shownWindow(settings, WidgetFamily::small);
        WidgetTimeline timeline{ForecastProvider(snapshotFile())};
        timeline.setScheduler([](const QDateTime &) {});
        timeline.start();
        window->follow(&timeline);
        QCOMPARE(shownTexts(*window).size(), 1);

        WidgetSnapshot next = WidgetSnapshot::sample();
        next.brands[0].brand = QStringLiteral("Renamed");
        replace(snapshotFile(), next.encode());
        QTRY_VERIFY(shownTexts(*window).value(0).startsWith(QStringLiteral("\u2068Renamed\u2069 \u00B7")));
    }

    void previewShowsTheSample()
    {
        const auto parsed = WidgetCommand::parse({QStringLiteral("corvane-widget"), QStringLiteral("--preview"),
                                                  QStringLiteral("--family"), QStringLiteral("large")});
        const auto *command = std::get_if<WidgetCommand>(&parsed);
        QVERIFY(command);
        Defaults settings(settingsFile());
        const auto window = shownWindow(settings, command->family);
        window->setSnapshot(command->snapshot());
        const QString shown = shownTexts(*window).join(u'|');
        for (const char *name : {"Brightlane", "Northwind", "Kitepost"})
            QVERIFY2(shown.contains(QLatin1String(name)), qPrintable(shown));
    }

    void aClickAsksToOpenTheBrand_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::newRow("small") << WidgetFamily::small;
        QTest::newRow("large") << WidgetFamily::large;
    }
    void aClickAsksToOpenTheBrand()
    {
        QFETCH(WidgetFamily, family);
        Defaults settings(settingsFile());
        const auto window = shownWindow(settings, family);
        window->setSnapshot(WidgetSnapshot::sample());
        QSignalSpy opened(window.get(), &WidgetWindow::linkActivated);
        QWidget *view = window->tile()->view();
        QWidget *target = family == WidgetFamily::large ? view->findChildren<QWidget *>(QStringLiteral("row")).value(1) : view;
        QVERIFY(target);
        QTest::mouseClick(view, Qt::LeftButton, {}, target->mapTo(view, target->rect().center()));
        QCOMPARE(opened.size(), 1);
        const int brand = family == WidgetFamily::large ? 1 : 0;
        QCOMPARE(opened[0][0].toUrl(), brandLink(WidgetSnapshot::sample().brands[brand].id));
    }

    // Without a mouse: the widget takes focus, Return and Space open the first brand, the menu key
    // opens the menu and Esc closes it.
    void theKeyboardOpensTheBrandAndTheMenu_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::newRow("small") << WidgetFamily::small;
        QTest::newRow("large") << WidgetFamily::large;
    }
    void theKeyboardOpensTheBrandAndTheMenu()
    {
        QFETCH(WidgetFamily, family);
        Defaults settings(settingsFile());
        const auto window = shownWindow(settings, family);
        window->setSnapshot(WidgetSnapshot::sample());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QWidget *view = window->tile()->view();
        view->setFocus(Qt::ActiveWindowFocusReason);
        // The large widget's rows take the focus themselves, the first one first.
        QTRY_VERIFY(QApplication::focusWidget() == view || view->isAncestorOf(QApplication::focusWidget()));
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused->focusPolicy() & Qt::TabFocus);

        QSignalSpy opened(window.get(), &WidgetWindow::linkActivated);
        QTest::keyClick(focused, Qt::Key_Return);
        QTest::keyClick(focused, Qt::Key_Space);
        const QUrl first = brandLink(WidgetSnapshot::sample().brands[0].id);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[0][0].toUrl(), first);
        QCOMPARE(opened[1][0].toUrl(), first);

        // The menu runs its own loop: what it shows is looked at, and Esc sent, from inside it.
        QStringList shown;
        bool closedByEscape = false;
        QTimer::singleShot(0, window.get(), [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (const QAction *action : menu->actions())
                shown << action->text();
            QTest::keyClick(menu, Qt::Key_Escape);
            closedByEscape = !menu->isVisible();
        });
        // Should the menu stay open, it is closed all the same so the test ends.
        QTimer::singleShot(5000, window.get(), [] {
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
        QTest::keyClick(focused, Qt::Key_Menu);
        QVERIFY2(shown.contains(QStringLiteral("Close Widget")), qPrintable(shown.join(u'|')));
        QVERIFY(closedByEscape);
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(window->isVisible());
    }

    // Every row of the large widget is a stop of its own for Tab, named for assistive tools, and
    // Return opens the brand of the row it is on.
    void everyRowOfTheLargeWidgetOpensFromTheKeyboard()
    {
        Defaults settings(settingsFile());
        const auto window = shownWindow(settings, WidgetFamily::large);
        const WidgetSnapshot sample = WidgetSnapshot::sample();
        window->setSnapshot(sample);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->tile()->view()->setFocus(Qt::TabFocusReason);
        QSignalSpy opened(window.get(), &WidgetWindow::linkActivated);
        for (qsizetype row = 0; row < sample.brands.size(); ++row) {
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused && window->tile()->isAncestorOf(focused));
            QVERIFY2(focused->accessibleName().startsWith(sample.brands[row].brand), qPrintable(focused->accessibleName()));
            QTest::keyClick(focused, Qt::Key_Return);
            QCOMPARE(opened.size(), row + 1);
            QCOMPARE(opened.last()[0].toUrl(), brandLink(sample.brands[row].id));
            QTest::keyClick(focused, Qt::Key_Tab);
        }
    }

    // A new forecast or another size builds the tile anew; the keyboard focus stays on it, in the
    // same place, so Return goes on opening the brand without a Tab first.
    void keyboardFocusOutlivesReloadsAndSizeChanges_data()
    {
        QTest::addColumn<WidgetFamily>("before");
        QTest::addColumn<WidgetFamily>("after");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("opened");
        QTest::newRow("reload, small") << WidgetFamily::small << WidgetFamily::small << 0 << 0;
        QTest::newRow("reload, large, second row") << WidgetFamily::large << WidgetFamily::large << 1 << 1;
        QTest::newRow("small to large") << WidgetFamily::small << WidgetFamily::large << 0 << 0;
        QTest::newRow("large, third row, to medium") << WidgetFamily::large << WidgetFamily::medium << 2 << 0;
    }
    void keyboardFocusOutlivesReloadsAndSizeChanges()
    {
        QFETCH(WidgetFamily, before);
        QFETCH(WidgetFamily, after);
        QFETCH(int, tabs);
        QFETCH(int, opened);
        Defaults settings(settingsFile());
        const auto window = shownWindow(settings, before);
        const WidgetSnapshot sample = WidgetSnapshot::sample();
        window->setSnapshot(sample);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->tile()->view()->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

        if (after == before)
            window->setSnapshot(sample);
        else
            window->setFamily(after);
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused && window->tile()->isAncestorOf(focused));
        QSignalSpy links(window.get(), &WidgetWindow::linkActivated);
        QTest::keyClick(focused, Qt::Key_Return);
        QCOMPARE(links.size(), 1);
        QCOMPARE(links[0][0].toUrl(), brandLink(sample.brands[opened].id));
    }

    // A write that fails while the widget is dragged keeps x and y together: the next write that
    // works stores the whole place, never x alone.
    void aPlaceIsStoredWholeOrNotAtAll()
    {
        const QString folder = m_dir.filePath(QStringLiteral("settings"));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Defaults settings(folder + QStringLiteral("/corvane-widget.json"));
        WidgetWindow window(settings, WidgetFamily::small);
        window.move(70, 90);
        window.savePosition();

        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("settings")));
        window.setFamily(WidgetFamily::large);
        Defaults stored(folder + QStringLiteral("/corvane-widget.json"));
        QCOMPARE(stored.string(WidgetWindow::familyKey()), std::optional<QString>(QStringLiteral("large")));
        QCOMPARE(stored.integer(WidgetWindow::xKey()), std::optional<qint64>(70));
        QCOMPARE(stored.integer(WidgetWindow::yKey()), std::optional<qint64>(90));
        QDir(folder).removeRecursively();
    }

    // A size chosen in the menu that can't be stored says so once the menu has closed.
    void aSizeFromTheMenuThatIsntStoredSaysSo()
    {
        QFile blocker(m_dir.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Defaults settings(blocker.fileName() + QStringLiteral("/corvane-widget.json"));
        const auto window = shownWindow(settings, std::nullopt);
        const QString sentence = QStringLiteral("Couldn't create the folder for your settings.");
        QTRY_VERIFY(QToolTip::text().isEmpty());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));

        QTimer::singleShot(0, window.get(), [] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions()) {
                if (action->text() == QStringLiteral("Large"))
                    menu->setActiveAction(action);
            }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::keyClick(window->tile()->view(), Qt::Key_Menu);
        QCOMPARE(window->family(), WidgetFamily::large);
        QTRY_VERIFY2(QToolTip::text().contains(sentence), qPrintable(QToolTip::text()));
        QToolTip::hideText();
    }

    // A preview shows the size it is given and may be moved, but the real widget's remembered
    // size and place stay as they were.
    void aPreviewLeavesTheRememberedSizeAndPlaceAlone()
    {
        {
            Defaults settings(settingsFile());
            settings.setString(WidgetWindow::familyKey(), QStringLiteral("small"));
            settings.setInteger(WidgetWindow::xKey(), 40, Defaults::Save::later);
            settings.setInteger(WidgetWindow::yKey(), 30);
        }
        const QByteArray before = [&] {
            QFile file(settingsFile());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        {
            Defaults settings(settingsFile());
            WidgetWindow preview(settings, WidgetFamily::large, WidgetWindow::Memory::thisRunOnly);
            QCOMPARE(preview.family(), WidgetFamily::large);
            preview.show();
            preview.setFamily(WidgetFamily::medium);
            preview.move(300, 200);
            preview.close();
        }
        QFile file(settingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // The menu and the tooltips follow the desktop's dark appearance, like the app's.
    void theMenuFollowsTheAppearance()
    {
        Defaults settings(settingsFile());
        const auto window = shownWindow(settings, WidgetFamily::small);
        Theme::setAppearanceOverride(Appearance::dark);
        QColor menuBackground;
        QTimer::singleShot(0, window.get(), [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                menuBackground = menu->palette().color(QPalette::Window);
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), window->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(window.get(), &event);
        Theme::setAppearanceOverride(std::nullopt);
        QVERIFY(menuBackground.isValid());
        QVERIFY2(menuBackground.lightness() < 100, qPrintable(menuBackground.name()));
    }

    // Dragging moves the window and is no click; the place is kept.
    void dragMovesTheWindow()
    {
        Defaults settings(settingsFile());
        const auto window = shownWindow(settings, WidgetFamily::small);
        window->setSnapshot(WidgetSnapshot::sample());
        window->move(100, 100);
        QSignalSpy opened(window.get(), &WidgetWindow::linkActivated);
        QWidget *view = window->tile()->view();
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(view, QPoint(70, 50));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(70, 50));
        QCOMPARE(window->pos(), QPoint(160, 140));
        QVERIFY(opened.isEmpty());
        Defaults stored(settingsFile());
        QCOMPARE(stored.integer(WidgetWindow::xKey()), std::optional<qint64>(160));
        QCOMPARE(stored.integer(WidgetWindow::yKey()), std::optional<qint64>(140));
    }

    // After a window manager has framed the widget, Qt may take it for standing at the frame's
    // corner, 0,0, until it next moves, while the pointer's places stay true. A drag counts from
    // where the pointer finds the window: it doesn't jump by the window's own place at its first
    // step, and the place kept is where it was dropped, under the pointer's grip.
    void aDragCountsFromWhereThePointerFindsTheWindow_data()
    {
        QTest::addColumn<bool>("managed");
        QTest::newRow("moved by the window manager") << true;
        QTest::newRow("following the pointer itself") << false;
    }
    void aDragCountsFromWhereThePointerFindsTheWindow()
    {
        QFETCH(bool, managed);
        const QPoint place(300, 300);
        {
            Defaults settings(settingsFile());
            settings.setInteger(WidgetWindow::xKey(), place.x(), Defaults::Save::later);
            settings.setInteger(WidgetWindow::yKey(), place.y());
        }
        Defaults settings(settingsFile());
        HandingWidgetWindow window(settings, WidgetFamily::large);
        window.managerTakesDrags = managed;
        window.setSnapshot(WidgetSnapshot::sample());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.pos(), place);
        // What Qt reports once the manager has framed the window; the window itself stays put.
        window.move(0, 0);

        // A press on the tile's empty lower part, then 15 steps of 10 by 6.
        QWidget *view = window.tile()->view();
        const QPoint grip(150, view->height() - 30);
        const QPoint gripInWindow = view->mapTo(&window, grip);
        const auto send = [&](QEvent::Type type, QPoint moved, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(grip + moved), QPointF(gripInWindow + moved),
                              QPointF(place + gripInWindow + moved), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(view, &event);
        };
        send(QEvent::MouseButtonPress, QPoint(), Qt::LeftButton, Qt::LeftButton);
        QPoint moved;
        for (int step = 1; step <= 15 && !(managed && window.handedOverAt); ++step) {
            moved = QPoint(10, 6) * step;
            send(QEvent::MouseMove, moved, Qt::NoButton, Qt::LeftButton);
        }
        if (managed) {
            // The manager moves the window by the pointer's moves from the place it is told.
            QCOMPARE(window.handedOverAt, std::optional<QPoint>(place));
            return;
        }
        send(QEvent::MouseButtonRelease, moved, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(window.pos(), place + QPoint(150, 90));
        Defaults stored(settingsFile());
        QCOMPARE(stored.integer(WidgetWindow::xKey()), std::optional<qint64>(450));
        QCOMPARE(stored.integer(WidgetWindow::yKey()), std::optional<qint64>(390));
    }

    // Moves the window manager or Qt report on their own, as when they place the window they map,
    // leave the stored place alone; once the user has started a drag, the moves are the user's.
    void onlyTheUsersMovesAreStored_data()
    {
        QTest::addColumn<std::optional<QPoint>>("stored");
        QTest::addColumn<bool>("dragged");
        QTest::addColumn<std::optional<QPoint>>("expected");
        QTest::newRow("no place yet") << std::optional<QPoint>() << false << std::optional<QPoint>();
        QTest::newRow("a place stored") << std::optional<QPoint>(QPoint(40, 30)) << false
                                        << std::optional<QPoint>(QPoint(40, 30));
        QTest::newRow("moved by the manager during a drag")
            << std::optional<QPoint>(QPoint(40, 30)) << true << std::optional<QPoint>(QPoint(0, 0));
    }
    void onlyTheUsersMovesAreStored()
    {
        QFETCH(std::optional<QPoint>, stored);
        QFETCH(bool, dragged);
        QFETCH(std::optional<QPoint>, expected);
        if (stored) {
            Defaults settings(settingsFile());
            settings.setInteger(WidgetWindow::xKey(), stored->x(), Defaults::Save::later);
            settings.setInteger(WidgetWindow::yKey(), stored->y());
        }
        Defaults settings(settingsFile());
        const auto window = shownWindow(settings, WidgetFamily::small);
        if (dragged) {
            QWidget *view = window->tile()->view();
            QTest::mousePress(view, Qt::LeftButton, {}, QPoint(10, 10));
            QTest::mouseMove(view, QPoint(40, 30));
        }
        window->move(0, 0);
        window->close();
        Defaults after(settingsFile());
        const auto place = [&]() -> std::optional<QPoint> {
            const auto x = after.integer(WidgetWindow::xKey());
            const auto y = after.integer(WidgetWindow::yKey());
            return x && y ? std::optional<QPoint>(QPoint(int(*x), int(*y))) : std::nullopt;
        };
        QCOMPARE(place(), expected);
    }

    void remembersItsSizeAndPlace()
    {
        {
            Defaults settings(settingsFile());
            WidgetWindow first(settings, std::nullopt);
            QCOMPARE(first.family(), WidgetFamily::medium);
            QCOMPARE(first.pos(), first.defaultPosition());
            first.setFamily(WidgetFamily::large);
            first.move(40, 30);
            first.savePosition();
        }
        {
            Defaults settings(settingsFile());
            WidgetWindow second(settings, std::nullopt);
            QCOMPARE(second.family(), WidgetFamily::large);
            QCOMPARE(second.size(), ForecastTile::tileSize(WidgetFamily::large));
            QCOMPARE(second.pos(), QPoint(40, 30));
        }
        {
            // A size given on the command line wins and is kept.
            Defaults settings(settingsFile());
            WidgetWindow third(settings, WidgetFamily::small);
            QCOMPARE(third.family(), WidgetFamily::small);
        }
        QCOMPARE(Defaults(settingsFile()).string(WidgetWindow::familyKey()), std::optional<QString>(QStringLiteral("small")));

        // A place on no screen (a monitor since unplugged) gives way to the default.
        Defaults settings(settingsFile());
        settings.setInteger(WidgetWindow::xKey(), 100000);
        WidgetWindow fourth(settings, std::nullopt);
        QCOMPARE(fourth.pos(), fourth.defaultPosition());
    }

    // Settings that can't be written: the size chosen and the place moved to hold for the session,
    // the widget says why they won't be remembered, and nothing is thrown at the menu or the timer.
    void unwritableSettingsKeepTheWidgetRunning()
    {
        QFile blocker(m_dir.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Defaults settings(blocker.fileName() + QStringLiteral("/corvane-widget.json"));
        const QString sentence = QStringLiteral("Couldn't create the folder for your settings.");
        const auto window = shownWindow(settings, WidgetFamily::small);
        QTRY_VERIFY2(QToolTip::text().contains(sentence), qPrintable(QToolTip::text()));
        QToolTip::hideText();

        window->setFamily(WidgetFamily::large);
        QCOMPARE(window->family(), WidgetFamily::large);
        QVERIFY2(QToolTip::text().contains(sentence), qPrintable(QToolTip::text()));
        QToolTip::hideText();

        // The place dragged to is stored a moment after the last move, from a timer.
        QWidget *view = window->tile()->view();
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(view, QPoint(40, 30));
        QTRY_COMPARE(settings.integer(WidgetWindow::xKey()).value_or(-1), qint64(window->pos().x()));
        QVERIFY(QToolTip::text().contains(sentence));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(40, 30));
    }
};

QTEST_MAIN(TestWidgetWindow)
#include "TestWidgetWindow.moc"
