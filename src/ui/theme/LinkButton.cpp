#include "ui/theme/LinkButton.h"

#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace corvane {

LinkButton::LinkButton(QString text, QWidget *parent) : QAbstractButton(parent), m_label(std::move(text))
{
    QFont font = Theme::textFont(TextStyle::callout, QFont::Medium);
    font.setUnderline(true);
    setFont(font);
    setAccessibleName(m_label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize LinkButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(showablePart(m_label, font(), QWIDGETSIZE_MAX)))),
                 int(std::ceil(metrics.height())));
}

QSize LinkButton::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    return QSize(std::min(hint.width(), 60), hint.height());
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QFontMetricsF metrics(font());
    if (Focus::shown(this)) {
        p.setRenderHint(QPainter::Antialiasing);
        const qreal text = std::min<qreal>(metrics.horizontalAdvance(showablePart(m_label, font(), width())), width());
        p.fillPath(roundedRect(QRectF(0, 0, text, height()), 3), Theme::selection.color());
    }
    if (isDown())
        p.setOpacity(0.6);
    p.setFont(font());
    p.setPen(Theme::ink.color());
    p.drawText(QPointF(0, (height() - metrics.height()) / 2 + metrics.ascent()), elided(m_label, font(), width()));
}

void LinkButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace corvane
