/*
 * Draws one bar per evidence check, sized by the share of its answers naming the brand, and turns
 * clicks and hovers into picks and tooltips. columns() decides how the current width is shared,
 * and columnRect, columnAt, paintEvent and the tooltip handler all read that split, so painting,
 * hit tests and tooltips agree on where each check stands. A press records the column under the
 * pointer, and a release over that same column calls the pick callback. Assistive tools see a
 * single element whose name is built from every check's share only when asked, through a factory
 * installed by the first bars built.
 */
#include "ui/report/CheckBars.h"

#include "model/Dates.h"
#include "ui/theme/SelectableRow.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace corvane {

namespace {
constexpr qreal spacing = 4;
constexpr qreal maximumColumn = 28;
// The narrowest bar the 4-point gaps are kept for.
constexpr qreal thinColumn = 1;
// Under the bars sit a 3-point gap and then the 2-point selection marker; the bar area excludes
// both.
constexpr qreal markerHeight = 2;
constexpr qreal markerGap = 3;
constexpr qreal stub = 3;

// The bars as assistive tools see them: one element, labelled with every check's share. The label
// is worked out when a tool asks for it, as it reads every check of years of them.
class LabelledBars : public QAccessibleWidget {
public:
    explicit LabelledBars(CheckBars *bars) : QAccessibleWidget(bars) {}
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return CheckBars::accessibleLabel(static_cast<const CheckBars *>(widget())->checks());
        return QAccessibleWidget::text(kind);
    }
};

// Qt asks each installed factory by class name; this one answers only for CheckBars and returns
// nullptr otherwise, so other widgets keep their usual interface.
QAccessibleInterface *labelledBars(const QString &key, QObject *object)
{
    if (key == QLatin1String(CheckBars::staticMetaObject.className()))
        return new LabelledBars(static_cast<CheckBars *>(object));
    return nullptr;
}

} // namespace

CheckBars::CheckBars(EvidenceChecks checks, std::optional<QUuid> selected, Pick pick, QWidget *parent)
    : QWidget(parent), m_checks(std::move(checks)), m_selected(std::move(selected)), m_pick(std::move(pick))
{
    // A function-local static runs its initialiser once, so the factory is installed on the first
    // construction only; the comma expression just yields a value to store.
    static const bool labelled = (QAccessible::installFactory(labelledBars), true);
    Q_UNUSED(labelled);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
}

void CheckBars::setSelected(const std::optional<QUuid> &selected)
{
    m_selected = selected;
    update();
}

QString CheckBars::accessibleLabel(const EvidenceChecks &checks)
{
    QStringList shares;
    for (qsizetype i = 0; i < checks.size(); ++i)
        shares.append(QString::number(std::llround(checks.glance(i).share() * 100)) + QLatin1Char('%'));
    return QStringLiteral("Share named per check: ") + shares.join(QStringLiteral(", "));
}

QString CheckBars::columnToolTip(const EvidenceCheck &check)
{
    // A check with no items has no date, so its tooltip reads ": 0 of 0".
    const QString date = check.items.isEmpty() ? QString() : Dates::monthDay(check.items.first().run.at);
    return date + QStringLiteral(": %1 of %2").arg(check.namedCount()).arg(check.items.size());
}

CheckBars::Columns CheckBars::columns() const
{
    const qsizetype n = m_checks.size();
    if (n == 0)
        return {};
    const qreal room = width();
    // With 200 points and 5 checks, each column gets (200 − 16) / 5 = 36.8, capped at 28. With 100
    // checks this is negative, so the next branch gives 1-point bars with gaps of 100 / 99. With
    // one check, spaced equals room, so n is at least 2 wherever n − 1 divides.
    const qreal spaced = (room - spacing * qreal(n - 1)) / qreal(n);
    if (spaced >= thinColumn)
        return {0, std::min(spaced, maximumColumn), spacing};
    // Narrower, the gaps give way first, then the bars, down to a device pixel each.
    if (room >= thinColumn * qreal(n))
        return {0, thinColumn, (room - thinColumn * qreal(n)) / qreal(n - 1)};
    const qreal pixel = 1.0 / devicePixelRatioF();
    if (room >= pixel * qreal(n))
        return {0, room / qreal(n), 0};
    // With no room for every check, the newest that fit are shown: the latest is the one looked for.
    const qsizetype shown = std::clamp<qsizetype>(qsizetype(std::floor(room / pixel)), 0, n);
    // For example, 500 checks in 200 points at a ratio of 2: half-pixel bars fit 400 checks, so
    // the oldest 100 are skipped.
    return {n - shown, pixel, 0};
}

QRectF CheckBars::columnRect(qsizetype index, const Columns &columns) const
{
    // A skipped check gets an empty rectangle, which contains no point.
    if (index < columns.first)
        return QRectF();
    // Positions count from the first shown check, so the oldest shown column starts at x = 0.
    return QRectF(qreal(index - columns.first) * (columns.width + columns.gap), 0, columns.width, height());
}

QRectF CheckBars::columnRect(qsizetype index) const
{
    return columnRect(index, columns());
}

qreal CheckBars::barHeight(qsizetype index) const
{
    const qreal area = std::max(0.0, height() - markerGap - markerHeight);
    // A share of zero still draws the 3-point stub.
    return std::max(stub, area * m_checks.glance(index).share());
}

qsizetype CheckBars::columnAt(const QPoint &point) const
{
    const Columns shown = columns();
    // Columns run left to right, so the search stops once a column starts past the point; a point
    // in a gap gives -1.
    for (qsizetype i = shown.first; i < m_checks.size() && columnRect(i, shown).left() <= point.x(); ++i) {
        if (columnRect(i, shown).contains(point))
            return i;
    }
    return -1;
}

void CheckBars::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal area = std::max(0.0, height() - markerGap - markerHeight);
    const Columns shown = columns();
    for (qsizetype i = shown.first; i < m_checks.size(); ++i) {
        const QRectF column = columnRect(i, shown);
        const qreal bar = barHeight(i);
        const QColor fill = m_checks.glance(i).namedCount() >= 1 ? Theme::sun.color() : Theme::fog.color(0.6);
        // Bars stand on the bottom of the bar area and grow upward.
        p.fillPath(roundedRect(QRectF(column.left(), area - bar, column.width(), bar), 3), fill);
        if (m_selected && m_checks.id(i) == *m_selected)
            p.fillRect(QRectF(column.left(), height() - markerHeight, column.width(), markerHeight), SelectableRow::markColour.color());
    }
}

void CheckBars::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms a column; any other button clears it.
    m_pressed = event->button() == Qt::LeftButton ? columnAt(event->position().toPoint()) : -1;
    event->accept();
}

void CheckBars::mouseReleaseEvent(QMouseEvent *event)
{
    // The pressed column is cleared on every release; a pick needs the release over the same
    // column the press hit.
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
        // The event counts as handled in both cases, so the widget's own tooltip never shows.
        return true;
    }
    return QWidget::event(event);
}

} // namespace corvane
