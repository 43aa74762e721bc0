#pragma once

#include "analysis/Insights.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QUuid>
#include <QWidget>

#include <functional>

namespace corvane {

// One cell of the matrix: a rate without its percent sign on a rounded fill that deepens with the
// rate, in the sun colour for the tracked brand and in ink for a competitor; a brand cell of a
// prompt that never names the brand has a dashed amber border.
class MatrixCell : public QAbstractButton {
    Q_OBJECT
public:
    MatrixCell(int rate, bool brandColumn, bool neverNamed, QWidget *parent = nullptr);

    int rate() const { return m_rate; }
    bool isBrandColumn() const { return m_brandColumn; }
    bool hasDashedBorder() const { return m_brandColumn && m_neverNamed; }

    // The fill of a rate's cell, and the colour its number is written in.
    static QColor fill(int rate, bool brandColumn);
    static QColor textColor(int rate, bool brandColumn);

    // A brand's column is cellWidth wide where there is room; in a narrow window the columns
    // narrow down to minimumCellWidth (the headings' names elide) before the grid scrolls sideways.
    static constexpr int cellWidth = 96;
    static constexpr int minimumCellWidth = 56;
    static constexpr int cellHeight = 34;

    QSize sizeHint() const override { return QSize(cellWidth, cellHeight); }
    QSize minimumSizeHint() const override { return QSize(minimumCellWidth, cellHeight); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_rate;
    bool m_brandColumn;
    bool m_neverNamed;
};

// Who owns which question in one project: a grid of every prompt against the tracked brand and
// each competitor, each cell the share of the prompt's answers naming that brand, with the owner of
// each prompt and the totals over all answers, under a legend of the shading. Clicking a prompt or
// any of its cells hands its identifier back. The grid is one Tab stop, its prompts and cells
// walked with the arrow keys, Home and End; each cell is named by its prompt, brand and value. It
// does not scroll: the host places it in a scroll area.
class MatrixView : public QWidget {
    Q_OBJECT
public:
    using OpenAction = std::function<void(const QUuid &promptID)>;

    explicit MatrixView(Insights::Matrix matrix, OpenAction onOpen = {}, QWidget *parent = nullptr);

    const Insights::Matrix &matrix() const { return m_matrix; }
    // Shows another matrix: the content is built anew.
    void setMatrix(Insights::Matrix matrix);

    // "Acme owns 2 of 3"; empty without rows.
    static QString summary(const Insights::Matrix &matrix);
    // The owner column: the owning brand, or "Nobody".
    static QString ownerText(const Insights::Matrix::Row &row);
    // Whether the owner is written in ink (the tracked brand) rather than amber.
    static bool ownedByBrand(const Insights::Matrix &matrix, const Insights::Matrix::Row &row);
    // "Acme named in 40% of answers to “prompt”", each name and the prompt cut where a tooltip is.
    static QString cellToolTip(const QString &brand, int rate, const QString &prompt);
    // What a screen reader says for a cell: "Best boards?, Acme, 40%", cut as the tooltip is.
    static QString cellName(const QString &prompt, const QString &brand, int rate);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    QWidget *header();
    QWidget *grid();
    QWidget *legend();
    void open(const QUuid &id);
    // Makes `item` the grid's one Tab stop.
    void makeTabStop(QAbstractButton *item);
    // `part` of a brand column, whose width follows the grid's.
    QWidget *brandColumn(QWidget *part);
    // The brand columns as wide as the grid leaves them, from the full cell width down to the
    // narrowest, the prompts keeping up to promptComfortWidth of it.
    void fitBrandColumns();

    static constexpr int promptComfortWidth = 200;

    Insights::Matrix m_matrix;
    OpenAction m_onOpen;
    QWidget *m_content = nullptr;
    // The grid's rows as the arrow keys walk them: each prompt, then its cells.
    QList<QList<QAbstractButton *>> m_gridItems;
    QWidget *m_grid = nullptr;
    QList<QWidget *> m_brandColumn;
    int m_ownerColumnWidth = 0;
};

} // namespace corvane
