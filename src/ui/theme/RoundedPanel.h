#pragma once

#include "ui/theme/Theme.h"

#include <QWidget>

class QVBoxLayout;

namespace corvane {

// A surface in one palette colour with rounded corners, holding a padded vertical stack; an
// optional border runs inside its edge.
class RoundedPanel : public QWidget {
    Q_OBJECT
public:
    RoundedPanel(DynamicColor fill, qreal radius, int padding, int spacing, QWidget *parent = nullptr);

    QVBoxLayout *stack() const;
    DynamicColor fill() const { return m_fill; }
    // A line of `width` in `colour` drawn inside the edge; none by default.
    void setBorder(std::optional<DynamicColor> colour, qreal width);
    std::optional<DynamicColor> border() const { return m_border; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DynamicColor m_fill;
    qreal m_radius;
    std::optional<DynamicColor> m_border;
    qreal m_borderWidth = 0;
};

} // namespace corvane
