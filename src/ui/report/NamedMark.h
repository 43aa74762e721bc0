#pragma once

#include <QList>
#include <QWidget>

#include <optional>

class QPainter;

namespace corvane {

// One answer as a round mark, `size` points square: a sun disc with the brand's place among the
// names the answer mentions, or, when it does not name the brand, a dashed fog ring around a muted
// cross. Its accessible name says which ("Named first", "Named #4", "Not named").
class NamedMark : public QWidget {
    Q_OBJECT
public:
    NamedMark(std::optional<int> position, qreal size, QWidget *parent = nullptr);

    std::optional<int> position() const { return m_position; }

    // Draws a mark into the square `box`.
    static void paint(QPainter &painter, const QRectF &box, std::optional<int> position);
    static QString accessibleLabel(std::optional<int> position);
    // The disc's outline and the dashed ring's line width at a size.
    static qreal outlineWidth(qreal size);
    static qreal ringWidth(qreal size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<int> m_position;
    qreal m_size;
};

// One check as a row of marks, 3 points apart, one per answer in answer order; its accessible name
// is "Named in k of n".
class MarkStrip : public QWidget {
    Q_OBJECT
public:
    MarkStrip(QList<std::optional<int>> positions, qreal size, QWidget *parent = nullptr);

    const QList<std::optional<int>> &positions() const { return m_positions; }
    static QString accessibleLabel(const QList<std::optional<int>> &positions);
    // The size of a strip of `count` marks of `size`.
    static QSize stripSize(qsizetype count, qreal size);
    // The largest mark size up to `size` at which `count` marks fit `width`, never below `least`.
    static qreal fittedSize(qsizetype count, qreal width, qreal size, qreal least);
    // Draws the marks from the left of `box`, centred in its height.
    static void paint(QPainter &painter, const QRectF &box, const QList<std::optional<int>> &positions, qreal size);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<std::optional<int>> m_positions;
    qreal m_size;
};

} // namespace corvane
