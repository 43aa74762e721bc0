#include "ui/theme/FlowChips.h"

#include "ui/theme/FlowLayout.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace corvane {

namespace {
constexpr qreal paddingX = 10;
constexpr qreal paddingY = 4;
} // namespace

FlowChips::FlowChips(QList<Chip> chips, QWidget *parent) : QWidget(parent), m_chips(std::move(chips))
{
    auto *flow = new FlowLayout(6, this);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Chip &chip : std::as_const(m_chips))
        flow->addWidget(new FlowChip(chip.text, chip.emphasised));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

FlowChip::FlowChip(QString text, bool emphasised, QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_emphasised(emphasised)
{
    setFont(Theme::textFont(TextStyle::callout));
    setAccessibleName(m_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor FlowChip::fill() const
{
    return m_emphasised ? Theme::sun.color() : Theme::inset.color();
}

QColor FlowChip::textColor() const
{
    return m_emphasised ? Theme::fixedInk.color() : Theme::ink.color();
}

QSize FlowChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text) + 2 * paddingX - 0.001)),
                 int(std::ceil(metrics.height() + 2 * paddingY - 0.001)));
}

void FlowChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(capsule(QRectF(rect())), fill());
    const QFontMetricsF metrics(font());
    p.setPen(textColor());
    p.drawText(QPointF(paddingX, (height() - metrics.height()) / 2 + metrics.ascent()), m_text);
}

} // namespace corvane
