#pragma once

#include <QWidget>

namespace corvane {

// A card's heading: the title in the display font (18, weight 650) in the surrounding text colour,
// and 2 points below it the detail in DM Mono 11 in the muted colour.
class SectionTitle : public QWidget {
    Q_OBJECT
public:
    SectionTitle(QString title, QString detail, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QString m_detail;
};

} // namespace corvane
