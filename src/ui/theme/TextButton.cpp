#include "ui/theme/TextButton.h"

#include "ui/theme/Focus.h"
#include "ui/theme/TextBlock.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace corvane {

TextButton::TextButton(QString text, QFont font, DynamicColor color, QWidget *parent)
    : QAbstractButton(parent), m_label(std::move(text)), m_color(color)
{
    setFont(font);
    setAccessibleName(m_label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The label with room round it for the focus ring, as a link has.
QSize TextButton::sizeHint() const
{
    if (m_measures.naturalWidth < 0)
        m_measures.naturalWidth = TextBlock::naturalWidth(m_label, font());
    const int width = std::min(wholePixels(m_measures.naturalWidth) + 2 * Focus::linkPadding, maximumWidth());
    return QSize(width, heightForWidth(width));
}

QSize TextButton::minimumSizeHint() const
{
    if (m_measures.longestWord < 0)
        m_measures.longestWord = TextBlock::longestWord(m_label, font());
    const int width = wholePixels(m_measures.longestWord) + 2 * Focus::linkPadding;
    return QSize(width, heightForWidth(sizeHint().width()));
}

int TextButton::heightForWidth(int width) const
{
    return m_measures.heights.at(std::min(width, maximumWidth()), [this](int at) {
        const qreal room = at - 2 * Focus::linkPadding;
        return wholePixels(TextBlock::wrappedHeight(m_label, font(), room, 0)) + 2 * Focus::linkPadding;
    });
}

void TextButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        m_measures = Measures();
    QAbstractButton::changeEvent(event);
}

void TextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Keyboard focus draws the theme's ring in the room round the label; the text keeps its place.
    // Focus from a click or from the window opening shows nothing.
    if (Focus::shown(this))
        Focus::drawRing(p, QRectF(rect()), 4);
    if (isDown())
        p.setOpacity(0.6);
    p.setPen(m_color.color());
    const qreal pad = Focus::linkPadding;
    TextBlock::paintWrapped(p, m_label, font(), QRectF(rect()).adjusted(pad, pad, -pad, -pad), 0);
}

} // namespace corvane
