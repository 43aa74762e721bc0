#include "CheckProgressButton.h"

#include "ui/theme/Focus.h"
#include "ui/theme/ProgressRing.h"
#include "ui/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {
constexpr int ringSize = 16;
constexpr int chevronWidth = 6;
QFont statusFont()
{
    return Theme::textFont(TextStyle::callout);
}
} // namespace

CheckProgressButton::CheckProgressButton(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("checkProgress"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Show the check's progress, usage and Stop"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CheckProgressButton::setProgress(std::optional<double> progress, const QString &status)
{
    m_progress = progress;
    setText(status);
    setAccessibleName(status);
    updateGeometry();
    update();
}

namespace {
constexpr int textLeft = 4 + ringSize + 8;
constexpr int textRightMargin = 8 + chevronWidth + 8;
} // namespace

// The status is a sentence to read whole: the button is as wide as it, and the brand's title beside
// it gives way instead.
QSize CheckProgressButton::sizeHint() const
{
    const QFontMetricsF metrics(statusFont());
    // A pixel to spare, so that rounding never has the whole text elided.
    const int textWidth = int(std::ceil(metrics.horizontalAdvance(text()))) + 1;
    return QSize(textLeft + textWidth + textRightMargin, std::max(int(std::ceil(metrics.height())), ringSize) + 12);
}

QString CheckProgressButton::shownText() const
{
    return QFontMetrics(statusFont()).elidedText(text(), Qt::ElideRight, width() - textLeft - textRightMargin);
}

void CheckProgressButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = Focus::shown(this);
    if (isDown() || focused) {
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.fillPath(capsule, Theme::selection.color());
    }
    // The pale fill alone all but vanishes on the header; the ink ring marks keyboard focus.
    if (focused)
        Focus::drawCapsuleRing(p, QRectF(rect()), Theme::ink.color());
    const qreal middle = height() / 2.0;
    ProgressRing::paint(p, QRectF(4, middle - ringSize / 2.0, ringSize, ringSize), RingStyle::check(ringSize),
                        m_progress, 0);
    p.setFont(statusFont());
    p.setPen(Theme::muted.color());
    p.drawText(QRect(textLeft, 0, width() - textLeft - textRightMargin, height()), Qt::AlignVCenter | Qt::AlignLeft,
               shownText());
    const qreal x = width() - 8 - chevronWidth;
    QPainterPath chevron;
    chevron.moveTo(x, middle - 4);
    chevron.lineTo(x + chevronWidth - 2, middle);
    chevron.lineTo(x, middle + 4);
    p.setPen(QPen(Theme::muted.color(), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(chevron);
}

} // namespace corvane
