/*
 * Paints a QPushButton as a black capsule with white semibold text in one of three dresses, and
 * the dress chosen at construction fixes its font, size policy, size hints and drawing. sizeHint
 * pads the label's advance by a fixed amount for each dress. minimumSizeHint lets only the wide
 * dress shrink below that. paintEvent first sets an opacity for the disabled or pressed state,
 * then branches on the dress for the focus ring and for where the pictogram and label go.
 */
#include "ui/theme/SignInButton.h"

#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QPainter>

namespace corvane {

SignInButton::SignInButton(SignInDress dress, QWidget *parent) : QPushButton(parent), m_dress(dress)
{
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The sheet dress takes the larger title-3 style; wide and compact use body text, so their
    // size hints start from a smaller advance.
    setFont(Theme::textFont(m_dress == SignInDress::sheet ? TextStyle::title3 : TextStyle::body, QFont::DemiBold));
    setSizePolicy(m_dress == SignInDress::wide ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SignInButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    switch (m_dress) {
    case SignInDress::wide:
        // 80 covers the 18-point pictogram, its 10-point gap and 26 on each side of the centred
        // group: a 100-pixel label gives 180 by a fixed 52.
        return QSize(metrics.horizontalAdvance(text()) + 80, 52);
    case SignInDress::compact:
        // Pads 14 per side and 6 above and below: a label 100 wide in a 16-high font gives 128 by
        // 28.
        return QSize(metrics.horizontalAdvance(text()) + 28, metrics.height() + 12);
    case SignInDress::sheet:
        return QSize(metrics.horizontalAdvance(text()) + 36, metrics.height() + 18);
    }
    // Reached only for a value outside the three dresses, which gets an empty size.
    return {};
}

QSize SignInButton::minimumSizeHint() const
{
    // The wide one narrows with its column.
    return m_dress == SignInDress::wide ? QWidget::minimumSizeHint() : sizeHint();
}

void SignInButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity is set before anything is filled, so the capsule, the ring and the text all dim
    // together.
    if (!isEnabled())
        painter.setOpacity(m_dress == SignInDress::wide ? 0.6 : 0.5);
    else if (isDown())
        painter.setOpacity(0.8);
    if (m_dress == SignInDress::sheet) {
        // The half-pixel inset keeps the antialiased capsule edge inside the widget instead of
        // clipping it.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.fillPath(capsule(box), QColor(Qt::black));
        if (Focus::shown(this))
            paintFocusRing(painter, box.adjusted(2, 2, -2, -2), (box.height() - 4) / 2);
        painter.setPen(Qt::white);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    const QRectF box(rect());
    painter.fillPath(capsule(box), QColor(Qt::black));
    if (m_dress == SignInDress::compact) {
        if (Focus::shown(this))
            Focus::drawCapsuleRing(painter, box, Theme::sun.color(), 1);
        painter.setFont(font());
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, text());
        return;
    }
    if (Focus::shown(this))
        Focus::drawCapsuleRing(painter, box, Qt::white, 3);
    const QFontMetrics metrics(font());
    const qreal symbol = 18;
    // The pictogram, gap and label are centred as one group: in a 300-wide button with a 100-wide
    // label, total is 128 and left is 86, so the pictogram spans 86 to 104 and the text starts at
    // 114.
    const qreal total = symbol + 10 + metrics.horizontalAdvance(text());
    const qreal left = (width() - total) / 2;
    Symbols::draw(painter, QStringLiteral("bubble.left.and.text.bubble.right.fill"),
                  QRectF(left, (height() - symbol) / 2, symbol, symbol), Qt::white, Qt::white);
    painter.setPen(Qt::white);
    painter.setFont(font());
    // The text box runs a full width() from its left edge, so the label is left-aligned after the
    // pictogram and never elided.
    painter.drawText(QRectF(left + symbol + 10, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace corvane
