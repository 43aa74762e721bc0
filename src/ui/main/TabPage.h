#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace corvane {

// A screen padded by `margins` in a column at most TabPage::columnWidth wide (plus the margins),
// standing from the left of that column, with the column centred in a wider space. Laid out by
// Qt's own layouts, so a height that follows the width reaches a scroll area around it.
class CentredColumn : public QWidget {
    Q_OBJECT
public:
    CentredColumn(QWidget *screen, QMargins margins, bool fillHeight, QWidget *parent = nullptr);

    QWidget *screen() const { return m_screen; }
    void setScreen(QWidget *screen);

private:
    QWidget *m_column;
    QVBoxLayout *m_stack;
    QWidget *m_screen = nullptr;
    bool m_fillHeight;
};

// The frame of a detail screen that does not scroll itself: a vertical scroll area over the
// screen in a centred column padded 28 points.
class TabPage : public QScrollArea {
    Q_OBJECT
public:
    explicit TabPage(QWidget *screen, QWidget *parent = nullptr);

    QWidget *screen() const { return m_column->screen(); }
    // Puts another screen in the frame; the scroll position stays.
    void setScreen(QWidget *screen) { m_column->setScreen(screen); }

    static constexpr int columnWidth = 1180;
    static constexpr int padding = 28;

private:
    CentredColumn *m_column;
};

} // namespace corvane
