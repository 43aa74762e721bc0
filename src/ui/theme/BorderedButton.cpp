#include "ui/theme/BorderedButton.h"

#include "ui/theme/BorderedStyle.h"
#include "ui/theme/Focus.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace corvane {

BorderedButton::BorderedButton(QString title, QWidget *parent) : QAbstractButton(parent), m_title(std::move(title))
{
    setFont(Theme::textFont(TextStyle::callout));
    setAccessibleName(m_title);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QSize BorderedButton::sizeHint() const
{
    return BorderedStyle::smallSize(showablePart(m_title, font(), QWIDGETSIZE_MAX), font());
}

QSize BorderedButton::minimumSizeHint() const
{
    // A title of up to twenty letters' width is never cut: the host makes room for it. A longer
    // one narrows down to "…" alone, as a chip wider than its row does, before it widens the host.
    const QSize whole = sizeHint();
    const int padding = BorderedStyle::smallSize(QString(), font()).width();
    if (whole.width() <= padding + wholePixels(20 * QFontMetricsF(font()).averageCharWidth()))
        return whole;
    return QSize(BorderedStyle::smallSize(QStringLiteral("\u2026"), font()).width(), whole.height());
}

QString BorderedButton::shownTitle() const
{
    if (width() >= sizeHint().width())
        return m_title;
    const int padding = BorderedStyle::smallSize(QString(), font()).width();
    return elided(m_title, font(), std::max(0, width() - padding));
}

void BorderedButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Only focus that came from the keyboard is drawn: a click, or the window opening, draws none.
    BorderedStyle::paintSmallBox(p, QRectF(rect()), isDown(), Focus::shown(this));
    BorderedStyle::paintSmallLabel(p, shownTitle(), font(), height(), isEnabled());
}

void BorderedButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // A title cut short shows whole on hover, unless the button's owner says something else there.
    if (!toolTip().isEmpty() && toolTip() != m_cutToolTip)
        return;
    m_cutToolTip = width() < sizeHint().width() ? plainToolTip(m_title) : QString();
    setToolTip(m_cutToolTip);
}

} // namespace corvane
