#include "ui/intro/RemovableChip.h"

#include "ui/intro/IntroSymbol.h"
#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace corvane {

namespace {

// The small "xmark" button, in the caption size, drawn muted.
class RemoveButton : public QAbstractButton {
public:
    explicit RemoveButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return QSize(14, 14); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            painter.setOpacity(0.6);
        if (Focus::shown(this))
            paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), 7);
        const qreal side = 9;
        IntroSymbol::paint(painter, QStringLiteral("xmark"),
                           QRectF((width() - side) / 2, (height() - side) / 2, side, side), Theme::muted.color());
    }
};

} // namespace

RemovableChip::RemovableChip(QString text, std::function<void()> remove, QWidget *parent)
    : QWidget(parent), m_text(std::move(text))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 7, 12, 7);
    layout->setSpacing(6);
    auto *label = new TextBlock(m_text, Theme::textFont(TextStyle::callout, QFont::Medium), Theme::ink, TextFit::line);
    layout->addWidget(label);
    m_button = new RemoveButton(this);
    m_button->setAccessibleName(QStringLiteral("Remove ") + m_text);
    m_button->setToolTip(plainToolTip(QStringLiteral("Remove ") + m_text));
    layout->addWidget(m_button);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_button, &QAbstractButton::clicked, this, [remove = std::move(remove)] {
        if (remove)
            remove();
    });
}

void RemovableChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(capsule(QRectF(rect())), Theme::card.color());
}

} // namespace corvane
