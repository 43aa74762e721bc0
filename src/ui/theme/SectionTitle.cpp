#include "ui/theme/SectionTitle.h"

#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace corvane {

namespace {
QFont titleFont() { return Theme::displayFont(18, 650); }
QFont detailFont() { return Theme::monoFont(11); }
constexpr qreal lineSpacing = 2;

// Lays the detail out in lines of `width` from the top; gives the height they take.
qreal layOut(QTextLayout &layout, qreal width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return std::max(y, QFontMetricsF(layout.font()).height());
}
} // namespace

SectionTitle::SectionTitle(QString title, QString detail, QWidget *parent)
    // A title or detail may carry a name of any length: only what a few screens could show is kept,
    // so measuring and laying it out costs no more than that.
    : QWidget(parent),
      m_title(showablePart(title, titleFont(), QWIDGETSIZE_MAX, 0)),
      m_detail(showablePart(detail, detailFont(), QWIDGETSIZE_MAX, 0))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize SectionTitle::sizeHint() const
{
    const QFontMetricsF title(titleFont());
    const QFontMetricsF detail(detailFont());
    const int width = int(std::ceil(std::max(title.horizontalAdvance(m_title), detail.horizontalAdvance(m_detail))));
    return QSize(width, heightForWidth(width));
}

QSize SectionTitle::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

int SectionTitle::heightForWidth(int width) const
{
    return m_heights.at(width, [this](int at) {
        QTextLayout detail(m_detail, detailFont());
        return int(std::ceil(QFontMetricsF(titleFont()).height() + lineSpacing + layOut(detail, at)));
    });
}

void SectionTitle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetricsF title(titleFont());
    p.setFont(titleFont());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRectF(0, 0, width(), title.height()), Qt::AlignLeft | Qt::AlignVCenter,
               title.elidedText(m_title, Qt::ElideRight, width()));
    p.setPen(Theme::muted.color());
    QTextLayout lines(m_detail, detailFont());
    layOut(lines, width());
    lines.draw(&p, QPointF(0, title.height() + lineSpacing));
}

} // namespace corvane
