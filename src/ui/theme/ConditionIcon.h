#pragma once

#include "ui/theme/Condition.h"
#include "ui/theme/Theme.h"

#include <QWidget>

namespace corvane {

// A condition's pictogram: the primary layer in the sun colour for the plain sun and in `cloud`
// otherwise, the secondary layer always in the sun colour. Its accessible name is the label.
class ConditionIcon : public QWidget {
    Q_OBJECT
public:
    ConditionIcon(Condition condition, qreal size, DynamicColor cloud, QWidget *parent = nullptr);

    const Condition &condition() const { return m_condition; }
    void setCondition(const Condition &condition);

    // The colours of the two layers as they are drawn now.
    QColor primaryColor() const;
    static QColor secondaryColor();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Condition m_condition;
    qreal m_size;
    DynamicColor m_cloud;
};

} // namespace corvane
