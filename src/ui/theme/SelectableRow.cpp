/*
 * Wraps a content widget as a selectable list row and reports its selection to assistive tools.
 * The constructor pads the content and, on first construction, installs a factory that gives the
 * row class a RowAccessible. Painting goes through the static paintRow, so other code can draw the
 * same row parts. A mouse press calls the action only on an unselected row; Space, Return and
 * Enter call it always. The arrows, Home and End hand focus to visible, enabled sibling rows
 * ordered by their y. Hover and focus changes only repaint.
 */
#include "ui/theme/SelectableRow.h"

#include "ui/theme/Focus.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {
constexpr int barWidth = 3;

// What assistive tools learn of a row: an item of a list that can be selected, and whether it is.
class RowAccessible : public QAccessibleWidget {
public:
    explicit RowAccessible(SelectableRow *row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        // Read at each query, so it always matches m_selected. setSelected announces changes.
        state.selected = static_cast<const SelectableRow *>(widget())->isSelected();
        return state;
    }
};

QAccessibleInterface *rowAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("corvane::SelectableRow") && object && object->isWidgetType())
        return new RowAccessible(static_cast<SelectableRow *>(object));
    return nullptr;
}
} // namespace

SelectableRow::SelectableRow(QWidget *content, bool selected, std::function<void()> action, QWidget *parent)
    : QWidget(parent), m_content(content), m_selected(selected), m_action(std::move(action))
{
    auto *layout = new QVBoxLayout(this);
    // The hairline under the row lies in the bottom margin and is painted with the row.
    layout->setContentsMargins(14, 10, 14, 11);
    layout->setSpacing(0);
    layout->addWidget(content);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    // A function-local static runs its initialiser once, so the factory is installed only by the
    // first row built.
    static const bool accessible = (QAccessible::installFactory(rowAccessible), true);
    Q_UNUSED(accessible);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void SelectableRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
    QAccessible::State changed;
    // Only the selected flag is set, telling tools which state changed rather than giving its new
    // value.
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

bool SelectableRow::hasHeightForWidth() const
{
    return layout()->hasHeightForWidth();
}

int SelectableRow::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

void SelectableRow::paintRow(QPainter &p, const QRect &rect, bool selected, bool hovering, bool focusShown,
                             Qt::LayoutDirection direction)
{
    // The background stops one pixel short so the hairline below it is not covered.
    const QRect row(rect.left(), rect.top(), rect.width(), rect.height() - 1);
    if (selected)
        p.fillRect(row, Theme::selection.color());
    else if (hovering)
        p.fillRect(row, Theme::inset.color());
    if (selected)
        p.fillRect(QStyle::visualRect(direction, row, QRect(row.left(), row.top(), barWidth, row.height())),
                   markColour.color());
    p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), Theme::line.color());
    if (focusShown) {
        // The ring keeps clear of the bar.
        const qreal lead = barWidth + 1;
        // The ring is pulled in 4 on the bar's side and 1 elsewhere, the bar's side following the
        // direction.
        const QRectF ring = direction == Qt::RightToLeft ? QRectF(row).adjusted(1, 1, -lead, -1)
                                                         : QRectF(row).adjusted(lead, 1, -1, -1);
        paintFocusRing(p, ring, 4);
    }
}

void SelectableRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintRow(p, rect(), m_selected, m_hovering, Focus::shown(this), layoutDirection());
}

void SelectableRow::mousePressEvent(QMouseEvent *event)
{
    // The press is accepted even when nothing happens, so it does not pass on to the parent.
    event->accept();
    // Selection follows the press, not the release.
    if (event->button() == Qt::LeftButton && !m_selected && m_action)
        m_action();
}

void SelectableRow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Unlike a press, the keyboard calls the action on the selected row too.
        if (m_action)
            m_action();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Arrow keys on the keypad carry KeypadModifier. Other modified presses go to the base
        // class so they can reach other handlers.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            moveFocus(event->key());
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SelectableRow::moveFocus(int key)
{
    // The rows of one list are the rows beside this one in its parent, in the order they show.
    QList<SelectableRow *> rows;
    if (QWidget *list = parentWidget()) {
        for (QObject *child : list->children()) {
            auto *row = qobject_cast<SelectableRow *>(child);
            if (row && row->isVisible() && row->isEnabled())
                rows.append(row);
        }
    }
    // children() need not follow screen order, so rows are sorted by y. Rows at the same y keep
    // their child order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SelectableRow *a, const SelectableRow *b) { return a->y() < b->y(); });
    const qsizetype at = rows.indexOf(this);
    // Reached when this row has no parent or is itself hidden or disabled.
    if (at < 0)
        return;
    qsizetype next = at;
    switch (key) {
    case Qt::Key_Up:
        next = std::max<qsizetype>(0, at - 1);
        break;
    case Qt::Key_Down:
        next = std::min(rows.size() - 1, at + 1);
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    default:
        // Only End reaches here.
        next = rows.size() - 1;
        break;
    }
    // Already at the first or last row: focus stays and nothing changes.
    if (next == at)
        return;
    // Moved by keys, so focus shows as it does after Tab.
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    rows[next]->setFocus(Qt::OtherFocusReason);
}

void SelectableRow::enterEvent(QEnterEvent *event)
{
    // The hover flag picks the inset fill in paintRow.
    m_hovering = true;
    update();
    QWidget::enterEvent(event);
}

void SelectableRow::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QWidget::leaveEvent(event);
}

void SelectableRow::focusInEvent(QFocusEvent *event)
{
    // Focus changes redraw so the focus ring comes and goes.
    update();
    QWidget::focusInEvent(event);
}

void SelectableRow::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

} // namespace corvane
