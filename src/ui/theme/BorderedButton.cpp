#include "ui/theme/BorderedButton.h"

#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace corvane {

namespace {
QFont calloutFont() { return Theme::textFont(TextStyle::callout); }

constexpr qreal capsulePaddingX = 8;
constexpr qreal capsulePaddingY = 3;

// A title padded 8 by 3, as bordered buttons show it.
QSize paddedTextSize(const QString &text, const QFont &font)
{
    const QFontMetricsF metrics(font);
    return QSize(int(std::ceil(metrics.horizontalAdvance(text) + 2 * capsulePaddingX - 0.001)),
                 int(std::ceil(metrics.height() + 2 * capsulePaddingY - 0.001)));
}

void drawPaddedText(QPainter &painter, const QString &text, const QFont &font, int height, const QColor &color)
{
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(capsulePaddingX, (height - metrics.height()) / 2 + metrics.ascent()), text);
}
} // namespace

BorderedButton::BorderedButton(QString title, QWidget *parent) : QAbstractButton(parent), m_title(std::move(title))
{
    setFont(calloutFont());
    setAccessibleName(m_title);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BorderedButton::sizeHint() const
{
    return paddedTextSize(m_title, font());
}

void BorderedButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillPath(roundedRect(frame, 6), isDown() ? Theme::selection.color() : Theme::inset.color());
    p.setPen(QPen(Theme::line.color(), 1));
    p.drawPath(roundedRect(frame, 6));
    // Only focus that came from the keyboard is drawn: a click, or the window opening, draws none.
    if (Focus::shown(this))
        paintFocusRing(p, QRectF(rect()), 6);
    drawPaddedText(p, m_title, font(), height(), isEnabled() ? Theme::ink.color() : Theme::muted.color());
}

} // namespace corvane
