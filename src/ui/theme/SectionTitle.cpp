#include "ui/theme/SectionTitle.h"

#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace corvane {

namespace {
QFont titleFont() { return Theme::displayFont(18, 650); }
QFont detailFont() { return Theme::monoFont(11); }
constexpr qreal lineSpacing = 2;
} // namespace

SectionTitle::SectionTitle(QString title, QString detail, QWidget *parent)
    : QWidget(parent), m_title(std::move(title)), m_detail(std::move(detail))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize SectionTitle::sizeHint() const
{
    const QFontMetricsF title(titleFont());
    const QFontMetricsF detail(detailFont());
    const qreal width = std::max(title.horizontalAdvance(m_title), detail.horizontalAdvance(m_detail));
    return QSize(int(std::ceil(width)), int(std::ceil(title.height() + lineSpacing + detail.height())));
}

QSize SectionTitle::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void SectionTitle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetricsF title(titleFont());
    const QFontMetricsF detail(detailFont());
    p.setFont(titleFont());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRectF(0, 0, width(), title.height()), Qt::AlignLeft | Qt::AlignVCenter,
               title.elidedText(m_title, Qt::ElideRight, width()));
    p.setFont(detailFont());
    p.setPen(Theme::muted.color());
    p.drawText(QRectF(0, title.height() + lineSpacing, width(), detail.height()), Qt::AlignLeft | Qt::AlignVCenter,
               detail.elidedText(m_detail, Qt::ElideRight, width()));
}

} // namespace corvane
