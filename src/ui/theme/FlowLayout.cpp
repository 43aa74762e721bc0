#include "ui/theme/FlowLayout.h"

#include <QWidget>

namespace corvane {

FlowLayout::FlowLayout(int spacing, QWidget *parent) : QLayout(parent), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

FlowLayout::Placement FlowLayout::place(const QList<QSize> &items, int width, int spacing)
{
    Placement result;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (const QSize &item : items) {
        // Both tests are strict: an item ending exactly on the edge stays in the row.
        if (x > 0 && x + item.width() > width) {
            y += rowHeight + spacing;
            rowHeight = 0;
            x = 0;
        }
        result.positions.append(QPoint(x, y));
        rowHeight = std::max(rowHeight, item.height());
        x += item.width() + spacing;
    }
    result.size = QSize(width, y + rowHeight);
    return result;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

QList<QLayoutItem *> FlowLayout::shownItems() const
{
    QList<QLayoutItem *> shown;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            shown.append(item);
    }
    return shown;
}

QList<QSize> FlowLayout::idealSizes(const QList<QLayoutItem *> &items, int width) const
{
    QList<QSize> sizes;
    for (QLayoutItem *item : items) {
        QSize size = item->sizeHint();
        // An item that may shrink is never wider than the row; one that may not sticks out.
        if (size.width() > width) {
            size.setWidth(std::max(width, item->minimumSize().width()));
            if (item->hasHeightForWidth())
                size.setHeight(item->heightForWidth(size.width()));
        }
        sizes.append(size);
    }
    return sizes;
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const int inner = std::max(0, width - m.left() - m.right());
    return place(idealSizes(shownItems(), inner), inner, m_spacing).size.height() + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    const int width = defaultWidth + m.left() + m.right();
    return QSize(width, heightForWidth(width));
}

QSize FlowLayout::minimumSize() const
{
    // The widest item decides how narrow the layout may become, so nothing needs to stick out in
    // the surroundings' own layouts. The height is the one at the usual width: the real one comes
    // from the height for the width given.
    int widest = 0;
    for (const QLayoutItem *item : shownItems())
        widest = std::max(widest, std::min(item->sizeHint().width(), item->minimumSize().width()));
    const QMargins m = contentsMargins();
    return QSize(widest + m.left() + m.right(), sizeHint().height());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const QList<QLayoutItem *> items = shownItems();
    const QList<QSize> sizes = idealSizes(items, inner.width());
    const Placement placement = place(sizes, inner.width(), m_spacing);
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i]->setGeometry(QRect(inner.topLeft() + placement.positions[i], sizes[i]));
}

} // namespace corvane
