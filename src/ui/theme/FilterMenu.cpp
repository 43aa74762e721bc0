/*
 * The button keeps the full title but shows it elided to m_widestTitle. sizeFor and paintEvent
 * measure that same shown title with the same font, chevron size and spacing, so the drawn content
 * fits the hinted size. The tooltip is recomputed whenever the title or width limit changes. The
 * menu is cleared and refilled by the items callback just before each showing, so its entries
 * reflect the current state.
 */
#include "ui/theme/FilterMenu.h"

#include "base/Text.h"
#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace corvane {

namespace {
QFont titleFont() { return Theme::textFont(TextStyle::callout, QFont::Medium); }
// The chevron is sized like caption2 text.
constexpr qreal chevronPointSize = 10;
// The whole of a title shown cut short at `widest`; none for one shown whole.
QString cutToolTip(const QString &title, int widest = FilterMenu::widestTitle)
{
    // The elided text equals the original only when the title fits, so an uncut title gets an
    // empty tooltip.
    return FilterMenu::shownTitle(title, widest) == title ? QString() : plainToolTip(title);
}
} // namespace

FilterMenu::FilterMenu(QString title, bool active, Items items, QWidget *parent)
    : QPushButton(parent), m_title(std::move(title)), m_active(active), m_items(std::move(items))
{
    setFont(titleFont());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_title);
    setToolTip(cutToolTip(m_title, m_widestTitle));
    auto *menu = new QMenu(this);
    // An item cut short shows whole in its tooltip.
    menu->setToolTipsVisible(true);
    // Clearing first drops the previous showing's actions. An empty callback leaves the menu
    // empty.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        if (m_items)
            m_items(menu);
    });
    setMenu(menu);
}

void FilterMenu::setTitle(const QString &title)
{
    m_title = title;
    setAccessibleName(title);
    setToolTip(cutToolTip(title, m_widestTitle));
    // The size hint depends on the title's width, so the layout must ask again, not just repaint.
    updateGeometry();
    update();
}

void FilterMenu::setWidestTitle(int width)
{
    m_widestTitle = width;
    setToolTip(cutToolTip(m_title, width));
    updateGeometry();
    update();
}

void FilterMenu::setActive(bool active)
{
    m_active = active;
    // Only the fill colour changes; the size stays the same, so no geometry update is needed.
    update();
}

QString FilterMenu::shownTitle(const QString &title, int widest)
{
    return elided(title, titleFont(), widest);
}

QString FilterMenu::tagTitle(const QString &tag)
{
    // The tag is truncated to longestToolTip before "#" is prepended, so the title never holds
    // more of the tag than that.
    return u'#' + text::truncated(tag, longestToolTip);
}

QAction *FilterMenu::addItem(QMenu *menu, const QString &title, const QObject *receiver, std::function<void()> chosen)
{
    QAction *item = menu->addAction(shownTitle(title), receiver, std::move(chosen));
    // Items are cut at the default widestTitle, not at any width set on the host button.
    item->setToolTip(cutToolTip(title));
    return item;
}

QSize FilterMenu::sizeFor(const QString &title, int widest)
{
    const QFontMetricsF metrics(titleFont());
    const QSizeF chevron = Symbols::size(chevronPointSize);
    // The shown title plus 5 spacing, the chevron and 24 padding; the height is the taller of line
    // and chevron plus 14, and both are rounded up.
    const qreal width =
        metrics.horizontalAdvance(shownTitle(title, widest)) + chevronSpacing + chevron.width() + 2 * horizontalPadding;
    const qreal height = std::max(metrics.height(), chevron.height()) + 2 * verticalPadding;
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void FilterMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 1-point outline sits just inside the pill so none of it is cut off at the frame.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = capsule(pill);
    // Fill first, then stroke the outline over it so the outline stays visible.
    p.fillPath(shape, m_active ? Theme::selection.color() : Theme::card.color());
    p.strokePath(shape, QPen(Theme::line.color(), 1));
    if (Focus::shown(this))
        Focus::drawCapsuleRing(p, QRectF(rect()), Theme::ink.color());

    const QFontMetricsF metrics(titleFont());
    const QSizeF chevron = Symbols::size(chevronPointSize);
    const QString title = shownTitle(m_title, m_widestTitle);
    const qreal titleWidth = metrics.horizontalAdvance(title);
    const qreal contentWidth = titleWidth + chevronSpacing + chevron.width();
    // Content is centred; at the hinted width this puts it at horizontalPadding, and a wider
    // button keeps it centred.
    const qreal left = (width() - contentWidth) / 2;
    const QColor ink = Theme::ink.color();
    p.setFont(titleFont());
    p.setPen(ink);
    // The line box is centred vertically and the ascent is added to reach the baseline drawText
    // expects.
    p.drawText(QPointF(left, (height() - metrics.height()) / 2 + metrics.ascent()), title);
    const QRectF chevronBox(QPointF(left + titleWidth + chevronSpacing, (height() - chevron.height()) / 2), chevron);
    Symbols::draw(p, QStringLiteral("chevron.down"), chevronBox, ink, ink);
}

} // namespace corvane
