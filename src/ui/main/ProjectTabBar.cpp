/*
 * Draws the project's tab switcher: a capsule track holding one capsule button for each tab the
 * model lists, in the model's order. Clicks and the Ctrl+digit shortcuts only call the model's
 * setTab. follow() then marks the matching button, running on tabChanged and once at construction,
 * so the highlight reflects the model's tab rather than any button state.
 */
#include "ProjectTabBar.h"

#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>

namespace corvane {

namespace {
// These give the padding inside each tab around its text, the track's margin around the buttons,
// and the pen width of the selected tab's dark-mode edge.
constexpr int tabPaddingX = 16;
constexpr int tabPaddingY = 7;
constexpr int trackPadding = 3;
constexpr qreal selectedEdge = 1.5;

QFont tabFont()
{
    return Theme::textFont(TextStyle::body, QFont::DemiBold);
}
} // namespace

ProjectTabButton::ProjectTabButton(AppModel::ProjectTab tab, QWidget *parent) : QAbstractButton(parent), m_tab(tab)
{
    setText(AppModel::rawValue(tab));
    setAccessibleName(AppModel::rawValue(tab));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Selection lives in m_selected, which is set from the model, not in Qt's checked state, so a
    // click cannot toggle it on its own.
    setCheckable(false);
}

void ProjectTabButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

// The hint is the text width plus 16 on each side and the font height plus 7 above and below. For
// example, text 60 wide and 17 high gives 92 by 31.
QSize ProjectTabButton::sizeHint() const
{
    const QFontMetrics metrics(tabFont());
    return QSize(metrics.horizontalAdvance(text()) + 2 * tabPaddingX, metrics.height() + 2 * tabPaddingY);
}

// A press counts only inside the rounded capsule, whose radius is half the height, so clicks in
// the square corners outside the curve miss.
bool ProjectTabButton::hitButton(const QPoint &pos) const
{
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    return capsule.contains(pos);
}

void ProjectTabButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    // In the dark appearance night all but sinks into the card around it: an edge in the secondary
    // text colour marks the selected tab out, and keyboard focus rings it inside that edge.
    const bool edged = m_selected && Theme::appearance() == Appearance::dark;
    if (m_selected) {
        p.fillPath(capsule(box), Theme::night.color());
        if (edged) {
            // Insetting the path by half the pen width keeps the whole 1.5-wide edge inside the
            // box instead of half of it being clipped.
            const qreal half = selectedEdge / 2;
            p.strokePath(capsule(box.adjusted(half, half, -half, -half)), QPen(Theme::muted.color(), selectedEdge));
        }
    } else if (isDown()) {
        p.fillPath(capsule(box), Theme::selection.color());
    }
    // The ring is sun-coloured on the selected fill and ink-coloured elsewhere.
    if (Focus::shown(this))
        Focus::drawCapsuleRing(p, box, m_selected ? Theme::sun.color() : Theme::ink.color(), edged ? selectedEdge : 0);
    p.setFont(tabFont());
    p.setPen(m_selected ? QColor(Qt::white) : Theme::ink.color());
    p.drawText(box, Qt::AlignCenter, text());
}

ProjectTabBar::ProjectTabBar(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("projectTabBar"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(trackPadding, trackPadding, trackPadding, trackPadding);
    row->setSpacing(2);
    // Counting starts at 1, so the first tab is Ctrl+1, and Key_0 plus the count gives the
    // matching digit key.
    int digit = 1;
    for (const AppModel::ProjectTab tab : AppModel::allProjectTabs()) {
        auto *button = new ProjectTabButton(tab, this);
        button->setToolTip(QStringLiteral("%1 (Ctrl+%2)").arg(AppModel::rawValue(tab)).arg(digit));
        Focus::onPress(button, Focus::Press::shows, &QAbstractButton::clicked, this, [this, tab] { m_model.setTab(tab); });
        // Bound to the bar, so the digits choose tabs only while a project is shown.
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + digit)), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, tab] { m_model.setTab(tab); });
        row->addWidget(button);
        m_buttons.append(button);
        ++digit;
    }
    connect(&model, &AppModel::tabChanged, this, &ProjectTabBar::follow);
    follow();
}

void ProjectTabBar::follow()
{
    for (ProjectTabButton *button : m_buttons)
        button->setSelected(button->tab() == m_model.tab());
}

void ProjectTabBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel outline on pixel centres, so it draws sharp and is not
    // clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(capsule, Theme::card.color());
    p.setPen(QPen(Theme::line.color(), 1));
    p.drawPath(capsule);
}

} // namespace corvane
