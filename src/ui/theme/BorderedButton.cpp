#include "ui/theme/BorderedButton.h"

#include "ui/theme/BorderedStyle.h"
#include "ui/theme/Focus.h"
#include "ui/theme/Theme.h"

#include <QPainter>

namespace corvane {

BorderedButton::BorderedButton(QString title, QWidget *parent) : QAbstractButton(parent), m_title(std::move(title))
{
    setFont(Theme::textFont(TextStyle::callout));
    setAccessibleName(m_title);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BorderedButton::sizeHint() const
{
    return BorderedStyle::smallSize(m_title, font());
}

void BorderedButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Only focus that came from the keyboard is drawn: a click, or the window opening, draws none.
    BorderedStyle::paintSmallBox(p, QRectF(rect()), isDown(), Focus::shown(this));
    BorderedStyle::paintSmallLabel(p, m_title, font(), height(), isEnabled());
}

} // namespace corvane
