#include "widget/WidgetWindow.h"

#include "base/AppError.h"
#include "model/Defaults.h"
#include "ui/theme/AppIcon.h"
#include "ui/theme/Theme.h"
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
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <array>

namespace corvane {

namespace {
constexpr int screenMargin = 24;
constexpr int saveDelay = 400;

// The controls of `tile` that Tab reaches, in the order it reaches them.
QList<QWidget *> focusParts(QWidget *tile)
{
    QList<QWidget *> parts;
    for (QWidget *w = tile->nextInFocusChain(); w && w != tile; w = w->nextInFocusChain()) {
        if (tile->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled())
            parts.append(w);
    }
    return parts;
}
} // namespace

// A tool window: it belongs on the desktop, not in the taskbar, the pager or the window switcher.
WidgetWindow::WidgetWindow(Defaults &settings, std::optional<WidgetFamily> family, Memory memory, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint),
      m_settings(settings),
      m_memory(memory),
      m_family(family.value_or(parseFamily(settings.string(familyKey(), QString())).value_or(WidgetFamily::medium))),
      m_snapshot(ForecastProvider::emptySnapshot())
{
    setWindowTitle(ForecastWidget::displayName());
    setWindowIcon(AppIcon::icon());
    // The tile draws its own night colours; the palette is for the context menu and the tooltip,
    // which follow the desktop's light or dark appearance.
    Theme::applyPalette(this);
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

std::optional<int> WidgetWindow::focusedPart() const
{
    if (!m_tile)
        return std::nullopt;
    const qsizetype index = focusParts(m_tile).indexOf(QApplication::focusWidget());
    return index < 0 ? std::nullopt : std::optional<int>(int(index));
}

void WidgetWindow::rebuild()
{
    // The views hold no state, so a new forecast or size builds them afresh; the keyboard focus
    // moves to the same place in them, so Return goes on working after a reload.
    const std::optional<int> focused = focusedPart();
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
    if (focused) {
        const QList<QWidget *> parts = focusParts(tile);
        // A focus ring shown before stays shown.
        const Qt::FocusReason reason = testAttribute(Qt::WA_KeyboardFocusChange) ? Qt::TabFocusReason : Qt::OtherFocusReason;
        if (!parts.isEmpty())
            parts.at(std::min<qsizetype>(*focused, parts.size() - 1))->setFocus(reason);
    }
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
        if (m_settings.integer(xKey()) == position.x() && m_settings.integer(yKey()) == position.y())
            return;
        // Both in one write: a failed one must not leave x stored without its y.
        m_settings.setInteger(xKey(), position.x(), Defaults::Save::later);
        m_settings.setInteger(yKey(), position.y());
    });
}

void WidgetWindow::storeSettings(const std::function<void()> &write)
{
    if (m_memory == Memory::thisRunOnly)
        return;
    try {
        write();
    } catch (const AppError &error) {
        m_settingsProblem = error.message();
        if (isVisible() && !m_inMenu)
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

void WidgetWindow::stayOffTheTaskbar()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    const auto atom = [connection](const char *name) {
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, false, uint16_t(strlen(name)), name);
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return value;
    };
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const std::array<xcb_atom_t, 2> skip{atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER")};
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!state || !skip[0] || !skip[1] || !screen)
        return;
    // A mapped window's state changes by a message to the root window, which the manager acts on.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(winId());
    message.type = state;
    message.data.data32[0] = 1; // add
    message.data.data32[1] = skip[0];
    message.data.data32[2] = skip[1];
    message.data.data32[3] = 1; // asked by an ordinary application
    xcb_send_event(connection, false, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
}

void WidgetWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The moves reported while the window is mapped are the manager's placing, not the user's.
    m_movedByUser = false;
    // Once mapped: the manager only hears a mapped window's requests.
    QTimer::singleShot(0, this, &WidgetWindow::stayOffTheTaskbar);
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
        m_movedByUser = false;
        m_pressGlobal.reset();
        if (mouse->button() == Qt::LeftButton) {
            m_pressGlobal = mouse->globalPosition().toPoint();
            // Where the window stands, from the pointer's place on the screen and on the window,
            // both as the display reports them. Qt's own idea, pos(), can be stale: after a window
            // manager has framed the window it may say 0,0, the window's place in its frame,
            // until the window next moves.
            const auto *pressed = qobject_cast<QWidget *>(watched);
            m_pressWindow = pressed ? *m_pressGlobal - pressed->mapTo(this, mouse->position().toPoint()) : pos();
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
            // Qt maps the pointer to the screen through its idea of the window's place, also for
            // the window manager's move, which would otherwise start off by the difference: it
            // learns where the window really stands (which doesn't move it).
            if (pos() != m_pressWindow)
                move(m_pressWindow);
            // From here the moves are the user's, also those the window manager reports while it
            // moves the window for them.
            m_movedByUser = true;
            // The window manager moves the window where it can; elsewhere it follows the pointer.
            if (handDragToWindowManager()) {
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

bool WidgetWindow::handDragToWindowManager()
{
    return windowHandle() && windowHandle()->startSystemMove();
}

void WidgetWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (isVisible() && m_movedByUser)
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
    m_inMenu = true;
    menu.exec(event->globalPos());
    m_inMenu = false;
    // Once the menu is gone and the window has its focus back: a size that wasn't stored says so.
    if (m_settingsProblem)
        QTimer::singleShot(saveDelay, this, &WidgetWindow::showSettingsProblem);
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
    // A place the user moved to is kept even when the widget closes before its moment has come.
    if (m_saveTimer.isActive())
        savePosition();
    QWidget::closeEvent(event);
    emit closed();
}

} // namespace corvane
