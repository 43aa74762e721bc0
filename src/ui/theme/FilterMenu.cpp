#include "ui/theme/FilterMenu.h"

#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/Symbols.h"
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
} // namespace

FilterMenu::FilterMenu(QString title, bool active, Items items, QWidget *parent)
    : QPushButton(parent), m_title(std::move(title)), m_active(active), m_items(std::move(items))
{
    setFont(titleFont());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_title);
    auto *menu = new QMenu(this);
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
    updateGeometry();
    update();
}

void FilterMenu::setActive(bool active)
{
    m_active = active;
    update();
}

QSize FilterMenu::sizeFor(const QString &title)
{
    const QFontMetricsF metrics(titleFont());
    const QSizeF chevron = Symbols::size(chevronPointSize);
    const qreal width = metrics.horizontalAdvance(title) + chevronSpacing + chevron.width() + 2 * horizontalPadding;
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
    p.fillPath(shape, m_active ? Theme::selection.color() : Theme::card.color());
    p.strokePath(shape, QPen(Theme::line.color(), 1));
    if (Focus::shown(this))
        Focus::drawCapsuleRing(p, QRectF(rect()), Theme::ink.color());

    const QFontMetricsF metrics(titleFont());
    const QSizeF chevron = Symbols::size(chevronPointSize);
    const qreal titleWidth = metrics.horizontalAdvance(m_title);
    const qreal contentWidth = titleWidth + chevronSpacing + chevron.width();
    const qreal left = (width() - contentWidth) / 2;
    const QColor ink = Theme::ink.color();
    p.setFont(titleFont());
    p.setPen(ink);
    p.drawText(QPointF(left, (height() - metrics.height()) / 2 + metrics.ascent()), m_title);
    const QRectF chevronBox(QPointF(left + titleWidth + chevronSpacing, (height() - chevron.height()) / 2), chevron);
    Symbols::draw(p, QStringLiteral("chevron.down"), chevronBox, ink, ink);
}

} // namespace corvane
