#include "ui/report/DeltaBadge.h"

#include "ui/theme/Shapes.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace corvane {

namespace {
constexpr qreal paddingX = 8;
constexpr qreal paddingY = 4;
constexpr qreal spacing = 3;
constexpr qreal symbolPoints = 11;

QFont numberFont()
{
    QFont font = Theme::textFont(TextStyle::body, QFont::Bold);
    font.setPixelSize(13);
    return font;
}

QString magnitude(int points)
{
    return QString::number(std::abs(qint64(points)));
}
} // namespace

DeltaBadge::DeltaBadge(int points, QWidget *parent) : QWidget(parent), m_points(points)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(plainToolTip(toolTipText(points)));
    setAccessibleName(toolTipText(points));
}

QString DeltaBadge::symbol(int points)
{
    if (points > 0)
        return QStringLiteral("arrow.up");
    return points == 0 ? QStringLiteral("equal") : QStringLiteral("arrow.down");
}

QString DeltaBadge::toolTipText(int points)
{
    if (points == 0)
        return QStringLiteral("No change");
    return (points < 0 ? QStringLiteral("Down ") : QStringLiteral("Up ")) + magnitude(points) + QStringLiteral(" points");
}

QColor DeltaBadge::fill() const
{
    if (m_points > 0)
        return Theme::sun.color();
    return m_points == 0 ? Theme::fog.color(0.6) : Theme::amber.color();
}

QColor DeltaBadge::foreground() const
{
    if (m_points < 0)
        return Qt::white;
    // On the sun the ink stays dark; on fog it follows the appearance, or it would sink into the
    // dark fog of a dark card (in the light appearance the two inks are one).
    return m_points > 0 ? Theme::fixedInk.color() : Theme::ink.color();
}

QSize DeltaBadge::sizeHint() const
{
    const QSizeF symbolSize = Symbols::size(symbolPoints);
    const QFontMetricsF metrics(numberFont());
    qreal width = symbolSize.width();
    if (m_points != 0)
        width += spacing + metrics.horizontalAdvance(magnitude(m_points));
    const qreal height = std::max(symbolSize.height(), metrics.height());
    return QSize(int(std::ceil(width + 2 * paddingX)), int(std::ceil(height + 2 * paddingY)));
}

void DeltaBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(capsule(QRectF(rect())), fill());
    const QColor ink = foreground();
    const QSizeF symbolSize = Symbols::size(symbolPoints);
    const qreal centre = height() / 2.0;
    Symbols::draw(p, symbol(m_points), QRectF(QPointF(paddingX, centre - symbolSize.height() / 2), symbolSize), ink, ink);
    if (m_points == 0)
        return;
    const QFontMetricsF metrics(numberFont());
    p.setFont(numberFont());
    p.setPen(ink);
    p.drawText(QPointF(paddingX + symbolSize.width() + spacing, centre - metrics.height() / 2 + metrics.ascent()),
               magnitude(m_points));
}

} // namespace corvane
