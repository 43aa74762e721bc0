#pragma once

#include "ui/report/EvidenceChecks.h"

#include <QListView>

#include <functional>
#include <optional>

namespace corvane {

class CheckListModel;

// The check pane's list: one row per check, newest first, painted rather than built, so that the
// list costs what is on screen however many checks a prompt has. A row shows the check's date, a
// mark per answer and how many of its answers name the brand, and looks and behaves as a
// `SelectableRow`: on the selection colour with a bar in the mark colour at its leading edge when
// its check is selected, on the inset colour while hovered, a hairline under it. Pressing a row
// that is not selected picks its check at once, before the button comes up; pressing the selected
// one does nothing. From the keyboard the list is one Tab stop: the arrow keys move between rows,
// and Space or Return picks the check of the row with the focus, selected or not. Assistive tools
// see a list whose items can be selected, each named by its date and its marks; selecting one
// picks its check.
class CheckList : public QListView {
    Q_OBJECT
public:
    using Pick = std::function<void(const EvidenceCheck &)>;

    // What a row shows besides its date (Qt::DisplayRole), its accessible name and description and
    // its tooltip (Qt::ToolTipRole, plain text): "named/answers" and its colour, resolved now.
    enum Role { CountRole = Qt::UserRole + 1, CountColourRole };

    // Where a row `rect` lays out its parts for `marks` answers and the count `count` in `font`:
    // the marks at `markSize`, all of them whole, from the marks box's leading edge.
    struct RowPlaces {
        QRect date;
        QRect marks;
        QRect count;
        qreal markSize = 0;
    };
    static RowPlaces rowPlaces(const QRect &rect, qsizetype marks, const QString &count, const QFont &font);

    // `selected` indexes `checks`.
    CheckList(const EvidenceChecks &checks, std::optional<qsizetype> selected, Pick pick, QWidget *parent = nullptr);

    void setSelectedRow(std::optional<qsizetype> row);
    const std::optional<qsizetype> &selectedRow() const { return m_selected; }
    // Laid out at the full height of its rows, without scrolling (for drawing to an image).
    void setFullHeight();
    // Scrolls to `value` once its rows are laid out at the size it gets: where the list it takes the
    // place of was scrolled to.
    void scrollOnceLaidOut(int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void updateGeometries() override;

private:
    CheckListModel *m_model;
    Pick m_pick;
    std::optional<qsizetype> m_selected;
    std::optional<int> m_scrollTo;
    bool m_syncing = false;
};

} // namespace corvane
