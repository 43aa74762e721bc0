#pragma once

#include <QWidget>

namespace corvane {

// The introduction's step indicator: `of` capsules 4 points high sharing a row at most 560 points
// wide; those up to and including `step` in ink, the rest in fog. Its accessible name is
// "Step <step + 1> of <of>".
class ProgressDots : public QWidget {
    Q_OBJECT
public:
    ProgressDots(int step, int of, QWidget *parent = nullptr);

    int step() const { return m_step; }
    int of() const { return m_of; }
    void setStep(int step);
    // Whether capsule `index` is drawn dark.
    bool isDark(int index) const { return index <= m_step; }
    static QString accessibleLabel(int step, int of);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_step;
    int m_of;
};

} // namespace corvane
