#pragma once

#include "CentredColumn.h"

#include <QScrollArea>

namespace corvane {

// The frame of a detail screen that does not scroll itself: a vertical scroll area over the
// screen in a centred column padded 28 points.
class TabPage : public QScrollArea {
    Q_OBJECT
public:
    explicit TabPage(QWidget *screen, QWidget *parent = nullptr);

    QWidget *screen() const { return m_column->screen(); }
    // Puts another screen in the frame; the scroll position stays.
    void setScreen(QWidget *screen) { m_column->setScreen(screen); }

    static constexpr int padding = 28;

private:
    CentredColumn *m_column;
};

} // namespace corvane
