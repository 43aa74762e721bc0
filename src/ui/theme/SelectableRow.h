#pragma once

#include "ui/theme/Theme.h"

#include <QWidget>

#include <functional>

class QPainter;

namespace corvane {

// A row of the evidence screen's lists around `content`: padded 14 by 10 across the full width, on
// the selection colour with a 3-point bar in the mark colour at its leading edge when selected, on the inset
// colour while hovered, with a hairline under it. Pressing an unselected row calls `action` at once,
// before the button comes up; pressing the selected one does nothing. From the keyboard it is a
// button: Tab reaches it and Space or Return calls `action`, selected or not; the arrows, Home and
// End move focus through the rows beside it, as through a list. Assistive tools see a
// list item that can be selected, and whether it is.
class SelectableRow : public QWidget {
    Q_OBJECT
public:
    SelectableRow(QWidget *content, bool selected, std::function<void()> action, QWidget *parent = nullptr);

    // What marks a selection here and in the check bars and sample marks: the night colour in the
    // light appearance, where it is one with ink, and ink in the dark one, where night would sink
    // into the card.
    static constexpr DynamicColor markColour = Theme::ink;

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHovering() const { return m_hovering; }
    QWidget *content() const { return m_content; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // Draws a row's own parts into `rect`, under its content: its background, the selection bar at
    // the leading edge of `direction`, the hairline along its bottom and the keyboard focus ring.
    static void paintRow(QPainter &painter, const QRect &rect, bool selected, bool hovering, bool focusShown,
                         Qt::LayoutDirection direction);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Moves focus to the row above or below, or to the first or last, for an arrow, Home or End.
    void moveFocus(int key);

    QWidget *m_content;
    bool m_selected;
    std::function<void()> m_action;
    bool m_hovering = false;
};

} // namespace corvane
