#pragma once

#include <QWidget>

namespace corvane {

// Answers with and without the brand as two capsules filling the frame, 2 points apart: the left
// part in the sun colour, the right one in fog, or in amber at 0.6 when `warn` is set. A part with
// a count of 0 is left out, so the other one spans the whole width; 0 and 0 draw nothing.
class SplitBar : public QWidget {
    Q_OBJECT
public:
    SplitBar(int left, int right, bool warn, QWidget *parent = nullptr);

    static constexpr qreal spacing = 2;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_left;
    int m_right;
    bool m_warn;
};

} // namespace corvane
