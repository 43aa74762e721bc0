#include "ui/theme/Card.h"

#include "ui/theme/Shapes.h"
#include "ui/theme/Theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

Card::Card(QWidget *parent) : QWidget(parent), m_content(new QVBoxLayout(this))
{
    m_content->setSpacing(10);
    m_content->setContentsMargins(20, 20, 20, 20);
    m_content->setAlignment(Qt::AlignTop);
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
