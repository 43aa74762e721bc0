#include "ui/theme/TextButton.h"

#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/TextBlock.h"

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

QSize TextButton::sizeHint() const
{
    const int width = std::min(wholePixels(TextBlock::naturalWidth(m_label, font())), maximumWidth());
    return QSize(width, heightForWidth(width));
}

QSize TextButton::minimumSizeHint() const
{
    const int width = wholePixels(TextBlock::longestWord(m_label, font()));
    return QSize(width, heightForWidth(sizeHint().width()));
}

int TextButton::heightForWidth(int width) const
{
    return wholePixels(TextBlock::wrappedHeight(m_label, font(), std::min(width, maximumWidth()), 0));
}

void TextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Keyboard focus lights the label up in the selection colour; the text keeps its place. Focus
    // from a click or from the window opening shows nothing.
    if (Focus::shown(this)) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedRect(QRectF(rect()), 3), Theme::selection.color());
    }
    if (isDown())
        p.setOpacity(0.6);
    p.setPen(m_color.color());
    TextBlock::paintWrapped(p, m_label, font(), QRectF(rect()), 0);
}

} // namespace corvane
