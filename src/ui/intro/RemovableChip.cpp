#include "ui/intro/RemovableChip.h"

#include "ui/theme/Focus.h"
#include "ui/theme/PictogramButton.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>

namespace corvane {

RemovableChip::RemovableChip(QString text, std::function<void()> remove, QWidget *parent)
    : QWidget(parent), m_text(std::move(text))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 7, 12, 7);
    layout->setSpacing(6);
    m_label = new TextBlock(m_text, Theme::textFont(TextStyle::callout, QFont::Medium), Theme::ink, TextFit::elided);
    m_label->setObjectName(QStringLiteral("chipText"));
    layout->addWidget(m_label, 1);
    // The small "xmark", in the caption size, drawn muted.
    m_button = new PictogramButton(PictogramDress::ring, QStringLiteral("xmark"), 9, Theme::muted,
                                   QStringLiteral("Remove ") + m_text, this, 14);
    layout->addWidget(m_button);
    // As wide as the text, or as the room there is: never wider.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    Focus::onPress(m_button, Focus::Press::acts, &QAbstractButton::clicked, this, [remove = std::move(remove)] {
        if (remove)
            remove();
    });
}

bool RemovableChip::isShortened() const
{
    return m_label->width() < m_label->sizeHint().width();
}

void RemovableChip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout has placed the text by now: a shortened one shows in full in the tooltip.
    m_label->setToolTip(isShortened() ? plainToolTip(m_text) : QString());
}

void RemovableChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(capsule(QRectF(rect())), Theme::card.color());
}

} // namespace corvane
