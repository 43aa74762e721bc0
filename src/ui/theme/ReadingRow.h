#pragma once

#include "ui/theme/BulletGraph.h"
#include "ui/theme/KeptHeights.h"

#include <QWidget>

#include <optional>

namespace corvane {

// One labelled reading: a divider in the line colour, then a row, vertically centred, 14 points
// between columns: the label upper-cased in DM Mono Medium 11 (96 wide), the value in the display
// font 24/700 (70 wide), and a column of the bullet graph (14 tall; empty space without a bullet,
// so rows line up) over the note in the callout style. The divider and the row are one widget,
// `dividerSpacing` apart (the 10 points of the card they usually stand in).
class ReadingRow : public QWidget {
    Q_OBJECT
public:
    ReadingRow(QString label, QString value, QString note, std::optional<Bullet> bullet, QWidget *parent = nullptr);

    static constexpr int labelWidth = 96;
    static constexpr int valueWidth = 70;
    static constexpr int columnSpacing = 14;
    static constexpr int graphHeight = 14;
    static constexpr int noteSpacing = 5;
    static constexpr int dividerSpacing = 10;

    // Where the graph's column is drawn in a row of `width`.
    QRectF graphRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal rowHeight(int width) const;
    qreal noteHeight(int width) const;

    QString m_label;
    QString m_value;
    QString m_note;
    std::optional<Bullet> m_bullet;
    mutable KeptHeights<qreal> m_noteHeights;
};

} // namespace corvane
