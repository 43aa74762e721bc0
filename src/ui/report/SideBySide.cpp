/*
 * Lays out a main item and a side item in one row when the width allows, and puts the side item
 * under the main one when it does not. addItem fills the main slot first and the side slot second,
 * and itemAt and takeAt expose only the items still held. besideAt picks the arrangement, and
 * heightForWidth, sizeHint and setGeometry all branch on it the same way, so the height reported
 * matches the placement made. Each item's height comes from heightAt at the width that item
 * receives. Boxes are mirrored for right-to-left hosts.
 */
#include "ui/report/SideBySide.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace corvane {

SideBySide::SideBySide(QWidget *main, QWidget *side, int spacing, int sideWidth, int mainMinimum)
    : m_sideWidth(sideWidth), m_mainMinimum(mainMinimum)
{
    // With no margins the whole rect goes to the items, so besideAt's threshold counts only the
    // spacing between them.
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
    // addWidget ends in addItem, and the first item added becomes m_main, so main must be added
    // before side.
    addWidget(main);
    addWidget(side);
}

SideBySide::~SideBySide()
{
    // takeAt(0) yields main, then side once main is gone, and finally null, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void SideBySide::addItem(QLayoutItem *item)
{
    // A third item is not stored; in debug builds it trips the assertion.
    if (!m_main)
        m_main = item;
    else if (!m_side)
        m_side = item;
    else
        Q_ASSERT_X(false, "SideBySide", "holds two items");
}

int SideBySide::count() const
{
    return (m_main ? 1 : 0) + (m_side ? 1 : 0);
}

QLayoutItem *SideBySide::itemAt(int index) const
{
    // Once main is taken, the side item moves to index 0 and index 1 is empty, which keeps the
    // indices in step with count().
    if (index == 0)
        return m_main ? m_main : m_side;
    if (index == 1 && m_main)
        return m_side;
    return nullptr;
}

QLayoutItem *SideBySide::takeAt(int index)
{
    QLayoutItem *item = itemAt(index);
    if (item == m_main)
        m_main = nullptr;
    else if (item == m_side)
        m_side = nullptr;
    return item;
}

int SideBySide::heightAt(const QLayoutItem *item, int width)
{
    // A hidden item takes no height. A height-for-width item answers for this width; any other
    // item uses its hint clamped to its own minimum and maximum height.
    if (!item || item->isEmpty())
        return 0;
    if (item->hasHeightForWidth())
        return item->heightForWidth(width);
    return std::clamp(item->sizeHint().height(), item->minimumSize().height(), item->maximumSize().height());
}

int SideBySide::sideWidth() const
{
    // Only called while m_side is held. For example, a requested width of 200 on a side item whose
    // maximum is 160 gives 160.
    const int wanted = m_sideWidth >= 0 ? m_sideWidth : m_side->sizeHint().width();
    return std::clamp(wanted, m_side->minimumSize().width(), m_side->maximumSize().width());
}

int SideBySide::mainNeeds() const
{
    return m_main ? std::max(m_main->minimumSize().width(), m_mainMinimum) : 0;
}

int SideBySide::stackedSideWidth(int width) const
{
    return std::min(width, m_side->maximumSize().width());
}

bool SideBySide::besideAt(int width) const
{
    // With either item missing or hidden there is nothing to stack, so this reports true; the
    // callers handle single items before asking.
    if (!m_side || m_side->isEmpty() || !m_main || m_main->isEmpty())
        return true;
    // For example, a main minimum of 300, m_mainMinimum 250, spacing 16 and side width 200 stand
    // beside each other from 516 up and stack at 515.
    return width >= mainNeeds() + spacing() + sideWidth();
}

int SideBySide::heightForWidth(int width) const
{
    if (!m_side || m_side->isEmpty())
        return heightAt(m_main, width);
    // The side item alone is capped at its beside width, as setGeometry places it.
    if (!m_main || m_main->isEmpty())
        return heightAt(m_side, std::min(width, sideWidth()));
    if (besideAt(width)) {
        const int side = sideWidth();
        // Beside each other, main gets what the spacing and side leave, and the row is as tall as
        // the taller item.
        return std::max(heightAt(m_main, width - spacing() - side), heightAt(m_side, side));
    }
    return heightAt(m_main, width) + spacing() + heightAt(m_side, stackedSideWidth(width));
}

QSize SideBySide::sizeHint() const
{
    // The width is at least mainNeeds plus spacing plus the side width, so besideAt holds at the
    // hinted width.
    int width = m_main && !m_main->isEmpty() ? std::max(m_main->sizeHint().width(), mainNeeds()) : 0;
    if (m_side && !m_side->isEmpty())
        width += (width > 0 ? spacing() : 0) + sideWidth();
    return QSize(width, heightForWidth(width));
}

QSize SideBySide::minimumSize() const
{
    // Stacked, each needs no more than its own minimum width.
    QSize size(0, 0);
    // expandedTo keeps the larger value of each dimension, so the width can shrink to the widest
    // item's minimum.
    for (const QLayoutItem *item : {m_main, m_side}) {
        if (item && !item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    return size;
}

void SideBySide::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QWidget *host = parentWidget();
    const Qt::LayoutDirection direction = host ? host->layoutDirection() : Qt::LeftToRight;
    // visualRect flips the box within rect for right-to-left, which puts main on the right and
    // side on the left.
    const auto place = [&](QLayoutItem *item, QRect box) {
        if (item && !item->isEmpty())
            item->setGeometry(QStyle::visualRect(direction, rect, box));
    };
    const int width = rect.width();
    if (!m_side || m_side->isEmpty() || !m_main || m_main->isEmpty()) {
        // Main wins when it is visible. With neither item visible, only may be null, and place and
        // heightAt both do nothing with it.
        QLayoutItem *only = m_main && !m_main->isEmpty() ? m_main : m_side;
        const int w = only == m_side && only ? std::min(width, sideWidth()) : width;
        place(only, QRect(rect.x(), rect.y(), w, heightAt(only, w)));
        return;
    }
    if (besideAt(width)) {
        const int side = sideWidth();
        const int main = width - spacing() - side;
        // Items stand at the top at their own heights and are not stretched to the row.
        place(m_main, QRect(rect.x(), rect.y(), main, heightAt(m_main, main)));
        place(m_side, QRect(rect.x() + main + spacing(), rect.y(), side, heightAt(m_side, side)));
        return;
    }
    const int mainHeight = heightAt(m_main, width);
    const int side = stackedSideWidth(width);
    place(m_main, QRect(rect.x(), rect.y(), width, mainHeight));
    place(m_side, QRect(rect.x(), rect.y() + mainHeight + spacing(), side, heightAt(m_side, side)));
}

} // namespace corvane
