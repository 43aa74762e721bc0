#pragma once

#include <QLayout>

namespace corvane {

// Two widgets side by side, the main one taking what the side one leaves, both standing at the
// top; where the width leaves the main one less than it needs, the side one goes under it
// instead, as wide as the row up to its own maximum width, from the left. Heights follow the
// width, so a scroll area around grows with the stacked pair.
class SideBySide : public QLayout {
    Q_OBJECT
public:
    // `sideWidth` is the side widget's width beside the main one (its size hint's when negative);
    // `mainMinimum` the least the main one takes beside it, beyond its own minimum width.
    SideBySide(QWidget *main, QWidget *side, int spacing, int sideWidth = -1, int mainMinimum = 0);
    ~SideBySide() override;

    // Whether the two stand side by side at `width`.
    bool besideAt(int width) const;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int sideWidth() const;
    int mainNeeds() const;
    int stackedSideWidth(int width) const;
    static int heightAt(const QLayoutItem *item, int width);

    QLayoutItem *m_main = nullptr;
    QLayoutItem *m_side = nullptr;
    int m_sideWidth;
    int m_mainMinimum;
};

} // namespace corvane
