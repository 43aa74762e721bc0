#pragma once

#include "ui/theme/KeptHeights.h"

#include <QWidget>

namespace corvane {

// A card's heading: the title in the display font (18, weight 650) in the surrounding text colour,
// and 2 points below it the detail in DM Mono 11 in the muted colour, wrapped onto as many lines
// as the width needs.
class SectionTitle : public QWidget {
    Q_OBJECT
public:
    SectionTitle(QString title, QString detail, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QString m_detail;
    mutable KeptHeights<int> m_heights;
};

} // namespace corvane
