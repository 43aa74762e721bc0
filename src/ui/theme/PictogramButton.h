#pragma once

#include "ui/theme/Theme.h"

#include <QAbstractButton>

namespace corvane {

// How a pictogram button shows focus and pressing.
enum class PictogramDress {
    // The editors' buttons: a square a quarter larger than the pictogram's font size plus 6, the
    // theme's ring inside its edge while it has keyboard focus, the pictogram dimmed while pressed
    // or disabled.
    patch,
    // The pictogram in the middle of a fixed square, a ring round the square while it has
    // keyboard focus, the whole button at 0.6 while pressed.
    ring,
};

// One of the theme's pictograms alone as a borderless button. It takes focus from Tab and clicks
// with Space; its help text doubles as its tooltip and accessible name.
class PictogramButton : public QAbstractButton {
    Q_OBJECT
public:
    // `size` is the font size the pictogram stands at (the patch) or the side of its square (the
    // ring); `side` the ring's square.
    PictogramButton(PictogramDress dress, QString name, qreal size, DynamicColor colour, QString help,
                    QWidget *parent = nullptr, int side = 0);

    const QString &pictogram() const { return m_name; }
    // Drawn at this opacity (focus and pressing aside); 1 by default.
    void setOpacity(qreal opacity);
    qreal opacity() const { return m_opacity; }
    void setHelp(const QString &help);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    PictogramDress m_dress;
    QString m_name;
    qreal m_size;
    int m_side;
    DynamicColor m_colour;
    qreal m_opacity = 1.0;
};

} // namespace corvane
