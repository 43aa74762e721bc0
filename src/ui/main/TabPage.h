#pragma once

#include <QScrollArea>

namespace corvane {

// A screen padded by `margins` in a column at most TabPage::columnWidth wide (plus the margins),
// standing from the left of that column, with the column centred in a wider space. Its height is
// the screen's height for the column's width, or all the height it gets with `fillHeight`.
class CentredColumn : public QWidget {
    Q_OBJECT
public:
    CentredColumn(QWidget *screen, QMargins margins, bool fillHeight, QWidget *parent = nullptr);

    QWidget *screen() const { return m_screen; }
    void setScreen(QWidget *screen);

    bool hasHeightForWidth() const override { return !m_fillHeight; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRect columnRect() const;
    int screenHeight(int screenWidth) const;

    QWidget *m_screen = nullptr;
    QMargins m_margins;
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
