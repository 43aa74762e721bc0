#pragma once

#include <QMargins>
#include <QWidget>

class QVBoxLayout;

namespace corvane {

// A screen padded by `margins` in a column at most columnWidth wide (plus the margins),
// standing from the left of that column, with the column centred in a wider space. Laid out by
// Qt's own layouts, so a height that follows the width reaches a scroll area around it.
class CentredColumn : public QWidget {
    Q_OBJECT
public:
    CentredColumn(QWidget *screen, QMargins margins, bool fillHeight, QWidget *parent = nullptr);

    QWidget *screen() const { return m_screen; }
    void setScreen(QWidget *screen);

    static constexpr int columnWidth = 1180;

private:
    QWidget *m_column;
    QVBoxLayout *m_stack;
    QWidget *m_screen = nullptr;
    bool m_fillHeight;
};

} // namespace corvane
