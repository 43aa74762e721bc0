#pragma once

#include <QLayout>
#include <QList>

namespace corvane {

// Lays its items out left to right in rows, like words in a paragraph: an item that would cross the
// right edge starts a new row, unless it is the first of its row (a wider item keeps its width and
// sticks out). Rows are top- and left-aligned, `spacing` apart both ways, each as high as its
// tallest item; every item gets its ideal size (its size hint), except that one wider than the row
// is narrowed to the row as far as its minimum size lets it. Hidden widgets take no place.
class FlowLayout : public QLayout {
    Q_OBJECT
public:
    explicit FlowLayout(int spacing, QWidget *parent = nullptr);
    ~FlowLayout() override;

    // The row width measured when none is offered.
    static constexpr int defaultWidth = 400;

    // Where each item's top-left corner goes in rows `width` wide, and the size the rows need.
    struct Placement {
        QList<QPoint> positions;
        QSize size;
    };
    static Placement place(const QList<QSize> &items, int width, int spacing);

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QLayoutItem *> shownItems() const;
    // The items' ideal sizes in rows `width` wide.
    QList<QSize> idealSizes(const QList<QLayoutItem *> &items, int width) const;

    int m_spacing;
    QList<QLayoutItem *> m_items;
};

} // namespace corvane
