#include "ui/report/CheckBars.h"

#include "model/Dates.h"
#include "ui/theme/SelectableRow.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace corvane {

namespace {
constexpr qreal spacing = 4;
constexpr qreal maximumColumn = 28;
constexpr qreal markerHeight = 2;
constexpr qreal markerGap = 3;
constexpr qreal stub = 3;
} // namespace

CheckBars::CheckBars(QList<EvidenceView::Check> checks, std::optional<QUuid> selected, Pick pick, QWidget *parent)
    : QWidget(parent), m_checks(std::move(checks)), m_selected(std::move(selected)), m_pick(std::move(pick))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(accessibleLabel(m_checks));
    setCursor(Qt::PointingHandCursor);
}

void CheckBars::setSelected(const std::optional<QUuid> &selected)
{
    m_selected = selected;
    update();
}

QString CheckBars::accessibleLabel(const QList<EvidenceView::Check> &checks)
{
    QStringList shares;
    for (const EvidenceView::Check &check : checks)
        shares.append(QString::number(std::llround(check.share() * 100)) + QLatin1Char('%'));
    return QStringLiteral("Share named per check: ") + shares.join(QStringLiteral(", "));
}

QString CheckBars::columnToolTip(const EvidenceView::Check &check)
{
    const QString date = check.items.isEmpty() ? QString() : Dates::monthDay(check.items.first().run.at);
    return date + QStringLiteral(": %1 of %2").arg(check.namedCount()).arg(check.items.size());
}

qreal CheckBars::columnWidth() const
{
    const qsizetype n = m_checks.size();
    if (n == 0)
        return 0;
    return std::clamp((width() - spacing * (n - 1)) / n, 0.0, maximumColumn);
}

QRectF CheckBars::columnRect(qsizetype index) const
{
    const qreal w = columnWidth();
    return QRectF(index * (w + spacing), 0, w, height());
}

qreal CheckBars::barHeight(qsizetype index) const
{
    const qreal area = std::max(0.0, height() - markerGap - markerHeight);
    return std::max(stub, area * m_checks[index].share());
}

qsizetype CheckBars::columnAt(const QPoint &point) const
{
    for (qsizetype i = 0; i < m_checks.size() && columnRect(i).left() <= point.x(); ++i) {
        if (columnRect(i).contains(point))
            return i;
    }
    return -1;
}

void CheckBars::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal area = std::max(0.0, height() - markerGap - markerHeight);
    // Columns that start past the right edge are not drawn: with years of checks most of them.
    for (qsizetype i = 0; i < m_checks.size() && columnRect(i).left() < width(); ++i) {
        const QRectF column = columnRect(i);
        const qreal bar = barHeight(i);
        const QColor fill = m_checks[i].namedCount() >= 1 ? Theme::sun.color() : Theme::fog.color(0.6);
        p.fillPath(roundedRect(QRectF(column.left(), area - bar, column.width(), bar), 3), fill);
        if (m_selected && m_checks[i].id() == *m_selected)
            p.fillRect(QRectF(column.left(), height() - markerHeight, column.width(), markerHeight), SelectableRow::markColour.color());
    }
}

void CheckBars::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton ? columnAt(event->position().toPoint()) : -1;
    event->accept();
}

void CheckBars::mouseReleaseEvent(QMouseEvent *event)
{
    const qsizetype pressed = std::exchange(m_pressed, -1);
    if (event->button() != Qt::LeftButton || pressed < 0 || columnAt(event->position().toPoint()) != pressed)
        return;
    if (m_pick)
        m_pick(m_checks[pressed]);
}

bool CheckBars::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const qsizetype column = columnAt(help->pos());
        if (column < 0) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), plainToolTip(columnToolTip(m_checks[column])), this,
                               columnRect(column).toAlignedRect());
        }
        return true;
    }
    return QWidget::event(event);
}

} // namespace corvane
