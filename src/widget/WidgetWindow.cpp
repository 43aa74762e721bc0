#include "widget/WidgetWindow.h"

#include "base/AppError.h"
#include "model/Defaults.h"
#include "widget/ForecastProvider.h"
#include "widget/ForecastWidget.h"
#include "widget/WidgetTimeline.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

namespace corvane {

namespace {
constexpr int screenMargin = 24;
constexpr int saveDelay = 400;
} // namespace

WidgetWindow::WidgetWindow(Defaults &settings, std::optional<WidgetFamily> family, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint),
      m_settings(settings),
      m_family(family.value_or(parseFamily(settings.string(familyKey(), QString())).value_or(WidgetFamily::medium))),
      m_snapshot(ForecastProvider::emptySnapshot())
{
    setWindowTitle(ForecastWidget::displayName());
    setAccessibleDescription(ForecastWidget::description());
    // The tile's rounded corners show the desktop behind them.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (family)
        storeSettings([&] { m_settings.setString(familyKey(), familyName(*family)); });

    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(saveDelay);
    connect(&m_saveTimer, &QTimer::timeout, this, &WidgetWindow::savePosition);

    rebuild();
    move(rememberedPosition().value_or(defaultPosition()));
}

void WidgetWindow::setSnapshot(const WidgetSnapshot &snapshot)
{
    m_snapshot = snapshot;
    rebuild();
}

void WidgetWindow::follow(WidgetTimeline *timeline)
{
    connect(timeline, &WidgetTimeline::entryChanged, this, [this, timeline] { setSnapshot(timeline->entry().snapshot); });
    setSnapshot(timeline->entry().snapshot);
}

void WidgetWindow::setFamily(WidgetFamily family)
{
    storeSettings([&] { m_settings.setString(familyKey(), familyName(family)); });
    if (family == m_family)
        return;
    m_family = family;
    rebuild();
}

void WidgetWindow::rebuild()
{
    // The views hold no state, so a new forecast or size builds them afresh.
    auto *tile = new ForecastTile(m_snapshot, m_family, true, this);
    tile->installEventFilter(this);
    tile->view()->installEventFilter(this);
    connect(tile->view(), &ForecastWidgetView::linkActivated, this, &WidgetWindow::linkActivated);
    if (m_tile) {
        layout()->replaceWidget(m_tile, tile);
        m_tile->deleteLater();
        m_tile->hide();
    } else {
        layout()->addWidget(tile);
    }
    m_tile = tile;
    setFixedSize(ForecastTile::tileSize(m_family));
    // Laid out at once, so the new forecast is what a click right after it meets.
    if (isVisible())
        tile->show();
}

QPoint WidgetWindow::defaultPosition() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QPoint(screenMargin, screenMargin);
    const QRect area = screen->availableGeometry();
    return QPoint(area.right() + 1 - screenMargin - width(), area.top() + screenMargin);
}

std::optional<QPoint> WidgetWindow::rememberedPosition() const
{
    const auto x = m_settings.integer(xKey());
    const auto y = m_settings.integer(yKey());
    if (!x || !y || std::abs(*x) > 1'000'000 || std::abs(*y) > 1'000'000)
        return std::nullopt;
    const QPoint position(static_cast<int>(*x), static_cast<int>(*y));
    // A place on a screen that is gone would hide the widget: it comes back to its default.
    const QRect frame(position, size());
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(frame))
            return position;
    }
    return std::nullopt;
}

void WidgetWindow::savePosition()
{
    m_saveTimer.stop();
    const QPoint position = pos();
    storeSettings([&] {
        if (m_settings.integer(xKey()) != position.x())
            m_settings.setInteger(xKey(), position.x());
        if (m_settings.integer(yKey()) != position.y())
            m_settings.setInteger(yKey(), position.y());
    });
}

void WidgetWindow::storeSettings(const std::function<void()> &write)
{
    try {
        write();
    } catch (const AppError &error) {
        m_settingsProblem = error.message();
        if (isVisible())
            showSettingsProblem();
    }
}

void WidgetWindow::showSettingsProblem()
{
    if (!m_settingsProblem)
        return;
    // Escaped rich text: a tooltip would otherwise guess whether the sentence is markup.
    QToolTip::showText(mapToGlobal(rect().center()),
                       QStringLiteral("<p style='white-space:pre-wrap'>") + m_settingsProblem->toHtmlEscaped()
                           + QStringLiteral("</p>"),
                       this);
    m_settingsProblem.reset();
}

void WidgetWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Once the window has settled: its activation would take a tooltip shown now straight down.
    if (m_settingsProblem)
        QTimer::singleShot(saveDelay, this, &WidgetWindow::showSettingsProblem);
}

bool WidgetWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_dragging = false;
        m_pressGlobal.reset();
        if (mouse->button() == Qt::LeftButton) {
            m_pressGlobal = mouse->globalPosition().toPoint();
            m_pressWindow = pos();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_pressGlobal || !(mouse->buttons() & Qt::LeftButton))
            break;
        const QPoint moved = mouse->globalPosition().toPoint() - *m_pressGlobal;
        if (!m_dragging && moved.manhattanLength() < QApplication::startDragDistance())
            break;
        if (!m_dragging) {
            m_dragging = true;
            // The window manager moves the window where it can; elsewhere it follows the pointer.
            if (windowHandle() && windowHandle()->startSystemMove()) {
                m_pressGlobal.reset();
                return true;
            }
        }
        move(m_pressWindow + moved);
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressGlobal.reset();
        if (m_dragging) {
            // The end of a drag is no click.
            m_dragging = false;
            savePosition();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void WidgetWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (isVisible())
        m_saveTimer.start();
}

void WidgetWindow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    auto *sizes = new QActionGroup(&menu);
    const std::pair<WidgetFamily, QString> choices[] = {
        {WidgetFamily::small, tr("Small")}, {WidgetFamily::medium, tr("Medium")}, {WidgetFamily::large, tr("Large")}};
    for (const auto &[family, title] : choices) {
        QAction *action = menu.addAction(title);
        action->setCheckable(true);
        action->setChecked(family == m_family);
        sizes->addAction(action);
        connect(action, &QAction::triggered, this, [this, family = family] { setFamily(family); });
    }
    menu.addSeparator();
    connect(menu.addAction(tr("Close Widget")), &QAction::triggered, this, &QWidget::close);
    menu.exec(event->globalPos());
}

void WidgetWindow::keyPressEvent(QKeyEvent *event)
{
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (menuKey || shiftF10) {
        // From the keyboard the menu opens over the middle of the widget.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, rect().center(), mapToGlobal(rect().center()));
        contextMenuEvent(&menu);
        return;
    }
    QWidget::keyPressEvent(event);
}

void WidgetWindow::closeEvent(QCloseEvent *event)
{
    savePosition();
    QWidget::closeEvent(event);
}

} // namespace corvane
