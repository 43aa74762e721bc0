#include "ui/report/CheckList.h"

#include "model/Dates.h"
#include "ui/report/NamedMark.h"
#include "ui/theme/Focus.h"
#include "ui/theme/SelectableRow.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QFontMetricsF>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <cmath>
#include <utility>

namespace corvane {

namespace {

// A row's measures, as a selectable row lays its content out: padded 14 across and 10 above,
// 11 below with the hairline; the date 48 wide, then the marks, then the count at the far end,
// 10 apart, with at least 4 more between the marks and the count.
constexpr int padding = 14;
constexpr int top = 10;
constexpr int bottom = 11;
constexpr int spacing = 10;
constexpr int dateWidth = 48;
constexpr int gap = 4;
constexpr qreal markSize = 16;
// Where the row is short the marks narrow down to this, so that every answer keeps its mark; a
// row shorter still gives up the extra gap before the count, then the marks narrow further.
constexpr qreal leastMarkSize = 9;
constexpr qreal smallestMarkSize = 6;

QFont dateFont(const QFont &base)
{
    return Theme::monoFont(12).resolve(base);
}

QFont countFont(const QFont &base)
{
    return Theme::monoFont(12, true).resolve(base);
}

CheckList::RowPlaces placeRow(const QRect &rect, qsizetype marks, const QString &count, const QFont &font)
{
    const QRect content = rect.adjusted(padding, top, -padding, -bottom);
    const int countWidth = wholePixels(QFontMetricsF(countFont(font)).horizontalAdvance(count));
    CheckList::RowPlaces places;
    places.count = QRect(content.right() + 1 - countWidth, content.top(), countWidth, content.height());
    places.date = QRect(content.left(), content.top(), dateWidth, content.height());
    // The marks narrow where the row is short, then take the extra gap before the count, then
    // narrow further: every answer keeps a whole mark.
    const int marksLeft = places.date.right() + 1 + spacing;
    const int room = std::max(0, places.count.left() - spacing - marksLeft);
    places.markSize = MarkStrip::fittedSize(marks, room - gap, markSize, leastMarkSize);
    if (MarkStrip::stripSize(marks, places.markSize).width() > room - gap)
        places.markSize = MarkStrip::fittedSize(marks, room, leastMarkSize, smallestMarkSize);
    const QSize strip = MarkStrip::stripSize(marks, places.markSize);
    places.marks = QRect(marksLeft, content.top() + (content.height() - strip.height()) / 2,
                         std::min(strip.width(), room), strip.height());
    return places;
}

// A line of text as a one-line text block draws it in `box`: from its left, centred in its height.
void drawLine(QPainter &p, const QRect &box, const QFont &font, const QString &text)
{
    const QFontMetricsF metrics(font);
    p.setFont(font);
    p.drawText(QPointF(box.left(), box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent()), text);
}

} // namespace

// The checks as rows. What a row shows is worked out when the row is first drawn or read, and
// kept: formatting every check's date whenever a prompt is picked would cost the whole history.
class CheckListModel : public QAbstractListModel {
public:
    struct Row {
        QString date;
        QString count;
        DynamicColor countColour = Theme::amber;
        QList<std::optional<int>> positions;
    };

    CheckListModel(const EvidenceChecks &checks, QObject *parent) : QAbstractListModel(parent), m_checks(checks) {}

    const EvidenceCheck &check(int row) const { return m_checks.at(row); }

    Row row(int index) const
    {
        auto found = m_rows.constFind(index);
        if (found == m_rows.cend()) {
            const EvidenceChecks::Glance &check = m_checks.glance(index);
            Row row;
            if (check.at)
                row.date = Dates::monthDay(*check.at);
            const int named = check.namedCount();
            row.count = QString::number(named) + QLatin1Char('/') + QString::number(check.positions.size());
            row.countColour = named >= 1 ? Theme::ink : Theme::amber;
            row.positions = check.positions;
            found = m_rows.insert(index, row);
        }
        return *found;
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_checks.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_checks.size())
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return row(index.row()).date;
        case Qt::AccessibleTextRole: {
            const Row shown = row(index.row());
            return shown.date + QStringLiteral(": ") + MarkStrip::accessibleLabel(shown.positions);
        }
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole:
            return m_checks.at(index.row()).toolTip();
        case CheckList::CountRole:
            return row(index.row()).count;
        case CheckList::CountColourRole:
            return row(index.row()).countColour.color();
        default:
            return {};
        }
    }

private:
    EvidenceChecks m_checks;
    mutable QHash<int, Row> m_rows;
};

namespace {

class CheckRowDelegate : public QAbstractItemDelegate {
public:
    using QAbstractItemDelegate::QAbstractItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        const int text = std::max(wholePixels(QFontMetricsF(dateFont(option.font)).height()),
                                  wholePixels(QFontMetricsF(countFont(option.font)).height()));
        // No width of its own: the row takes the list's.
        return QSize(1, std::max(text, wholePixels(markSize)) + top + bottom);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const CheckListModel::Row row = static_cast<const CheckListModel *>(index.model())->row(index.row());
        const QRect rect = option.rect;
        const Qt::LayoutDirection direction = option.direction;
        p->save();
        SelectableRow::paintRow(*p, rect, option.state.testFlag(QStyle::State_Selected),
                                option.state.testFlag(QStyle::State_MouseOver), Focus::shown(option), direction);

        const QRect content = rect.adjusted(padding, top, -padding, -bottom);
        const CheckList::RowPlaces places = CheckList::rowPlaces(rect, row.positions.size(), row.count, option.font);

        const QFont date = dateFont(option.font);
        p->setPen(Theme::muted.color());
        drawLine(*p, QStyle::visualRect(direction, content, places.date), date,
                 QFontMetricsF(date).elidedText(row.date, Qt::ElideRight, dateWidth));
        p->setPen(row.countColour.color());
        drawLine(*p, QStyle::visualRect(direction, content, places.count), countFont(option.font), row.count);
        const QRect shownMarks = QStyle::visualRect(direction, content, places.marks);
        p->setClipRect(shownMarks, Qt::IntersectClip);
        MarkStrip::paint(*p, QRectF(shownMarks.left(), shownMarks.top(), places.marks.width(), places.marks.height()),
                         row.positions, places.markSize);
        p->restore();
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        // The tooltip holds a stored model name: shown exactly as written, never as markup.
        if (event->type() == QEvent::ToolTip && index.isValid()) {
            QToolTip::showText(event->globalPos(), plainToolTip(index.data(Qt::ToolTipRole).toString()),
                               view->viewport(), option.rect);
            return true;
        }
        return QAbstractItemDelegate::helpEvent(event, view, option, index);
    }
};

} // namespace

CheckList::RowPlaces CheckList::rowPlaces(const QRect &rect, qsizetype marks, const QString &count, const QFont &font)
{
    return placeRow(rect, marks, count, font);
}

CheckList::CheckList(const EvidenceChecks &checks, std::optional<qsizetype> selected, Pick pick, QWidget *parent)
    : QListView(parent), m_model(new CheckListModel(checks, this)), m_pick(std::move(pick))
{
    setModel(m_model);
    setItemDelegate(new CheckRowDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    // The card shows through.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setSelectedRow(selected);
}

void CheckList::setSelectedRow(std::optional<qsizetype> row)
{
    m_selected = row && *row >= 0 && *row < m_model->rowCount() ? row : std::nullopt;
    m_syncing = true;
    if (m_selected)
        selectionModel()->select(m_model->index(int(*m_selected)), QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clearSelection();
    m_syncing = false;
}

void CheckList::setFullHeight()
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int rows = m_model->rowCount();
    setFixedHeight(rows == 0 ? 0 : rows * sizeHintForRow(0));
}

void CheckList::scrollOnceLaidOut(int value)
{
    m_scrollTo = value;
}

void CheckList::updateGeometries()
{
    QListView::updateGeometries();
    if (m_scrollTo && viewport()->height() > 0 && contentsSize().height() > 0)
        verticalScrollBar()->setValue(*std::exchange(m_scrollTo, std::nullopt));
}

void CheckList::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mousePressEvent(event);
    // Selection follows the press, not the release; pressing the selected row does nothing.
    if (event->button() == Qt::LeftButton && index.isValid() && m_selected != index.row() && m_pick)
        m_pick(m_model->check(index.row()));
}

void CheckList::keyPressEvent(QKeyEvent *event)
{
    // Moving between rows moves the focus only; a check is picked with Space or Return.
    static const QHash<int, CursorAction> moves{{Qt::Key_Up, MoveUp},         {Qt::Key_Down, MoveDown},
                                                {Qt::Key_PageUp, MovePageUp}, {Qt::Key_PageDown, MovePageDown},
                                                {Qt::Key_Home, MoveHome},     {Qt::Key_End, MoveEnd}};
    if (const auto move = moves.constFind(event->key()); move != moves.cend()) {
        const QModelIndex next = moveCursor(*move, event->modifiers());
        if (next.isValid())
            selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (currentIndex().isValid() && m_pick)
            m_pick(m_model->check(currentIndex().row()));
        event->accept();
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

void CheckList::focusInEvent(QFocusEvent *event)
{
    // The keyboard arrives at the selected check, a click where it lands. The list stays where it is
    // scrolled to: focus also comes here when the rows before it are built anew.
    if (!currentIndex().isValid() && m_selected && event->reason() != Qt::MouseFocusReason) {
        const bool scrolls = hasAutoScroll();
        setAutoScroll(false);
        selectionModel()->setCurrentIndex(m_model->index(int(*m_selected)), QItemSelectionModel::NoUpdate);
        setAutoScroll(scrolls);
    }
    QListView::focusInEvent(event);
}

QItemSelectionModel::SelectionFlags CheckList::selectionCommand(const QModelIndex &, const QEvent *) const
{
    // The selection is the selected check's, which changes only by picking.
    return QItemSelectionModel::NoUpdate;
}

void CheckList::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QListView::selectionChanged(selected, deselected);
    if (m_syncing)
        return;
    // Assistive tools select an item through the selection itself: that picks its check. Whatever
    // else changed it, the selection goes back to the selected check.
    const QModelIndexList added = selected.indexes();
    if (added.size() == 1 && m_selected != added.first().row() && m_pick)
        m_pick(m_model->check(added.first().row()));
    setSelectedRow(m_selected);
}

} // namespace corvane
