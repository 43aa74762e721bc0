/*
 * Draws one line of text in a fixed font and theme colour, cut to the widget's current width at
 * paint time. `setText` stores the text, then asks for a new layout and a repaint. The size hints
 * ask for at most 200 pixels of width and allow shrinking to none, so the layout decides how much
 * of the text shows.
 */
#include "ElidedLine.h"

#include "ui/theme/TextBlock.h"

#include <QPainter>
#include <QTextOption>

#include <algorithm>

namespace corvane {

ElidedLine::ElidedLine(QFont font, DynamicColor color, QWidget *parent) : QWidget(parent), m_color(color)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ElidedLine::setText(const QString &text)
{
    // An unchanged text returns here, so no relayout or repaint is requested.
    if (m_text == text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QString ElidedLine::shownText() const
{
    return elided(m_text, font(), width());
}

QSize ElidedLine::sizeHint() const
{
    // The preferred width is the advance of what showablePart keeps within 200, capped at 200: a
    // name 350 pixels wide still asks for 200. The height is one line of the font.
    return QSize(std::min(fontMetrics().horizontalAdvance(showablePart(m_text, font(), 200)), 200),
                 fontMetrics().height());
}

QSize ElidedLine::minimumSizeHint() const
{
    return QSize(0, fontMetrics().height());
}

void ElidedLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(m_color.color());
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::NoWrap);
    p.drawText(QRectF(rect()), shownText(), option);
}

} // namespace corvane
