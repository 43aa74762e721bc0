#pragma once

#include <QWidget>

class QVBoxLayout;

namespace corvane {

// A card: its content stacked top-left with 10 points between children and 20 points of padding,
// on the card colour in a rounded rectangle of radius 20. It widens to the width it is offered.
class Card : public QWidget {
    Q_OBJECT
public:
    explicit Card(QWidget *parent = nullptr);

    // The content stack; children are added here.
    QVBoxLayout *content() const { return m_content; }
    void addWidget(QWidget *child, Qt::Alignment alignment = {});

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_content;
};

} // namespace corvane
