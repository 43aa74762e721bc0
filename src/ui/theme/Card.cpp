#include "ui/theme/Card.h"

#include "ui/theme/Shapes.h"
#include "ui/theme/Theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

Card::Card(QWidget *parent) : QWidget(parent), m_content(new QVBoxLayout)
{
    m_content->setSpacing(10);
    m_content->setContentsMargins(20, 20, 20, 20);
    // The content keeps to the top through a stretch below it rather than the layout's alignment:
    // an aligned layout is given its size hint's height, which cuts wrapped text that needs more
    // height at the width it gets.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(m_content);
    outer->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void Card::addWidget(QWidget *child, Qt::Alignment alignment)
{
    m_content->addWidget(child, 0, alignment);
}

void Card::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedRect(QRectF(rect()), 20), Theme::card.color());
}

} // namespace corvane
