/*
 * Implements a column of large option rows and the row button itself. Choices creates one
 * ChoiceButton per option and checks those whose key is in the selected set. It routes each press
 * to the pick callback with the option's key but never changes the selection itself, so the owner
 * must call setSelected() to show a pick. ChoiceButton is checkable only for assistive tools:
 * nextCheckState() does nothing, so a click never flips it. Its height grows with the wrapped
 * label.
 */
#include "ui/intro/Choices.h"

#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

namespace {
constexpr int sidePadding = 16;
constexpr int symbolFrame = 28;
constexpr int spacing = 14;
constexpr int markSize = 18;
constexpr int minimumRow = 56;
constexpr int labelPadding = 10; // above and below a label that wraps
} // namespace

Choices::Choices(QList<Option> options, QSet<QString> selected, bool multiple,
                 std::function<void(const QString &)> pick, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_selected(std::move(selected)), m_multiple(multiple),
      m_pick(std::move(pick))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (const Option &option : m_options) {
        auto *button = new ChoiceButton(option, m_multiple, this);
        button->setSelected(m_selected.contains(option.key));
        const QString key = option.key;
        // The key is copied into the lambda; a null pick callback makes presses do nothing.
        Focus::onPress(button, Focus::Press::shows, &QAbstractButton::clicked, this, [this, key] {
            if (m_pick)
                m_pick(key);
        });
        layout->addWidget(button);
        m_buttons.append(button);
    }
}

void Choices::setSelected(const QSet<QString> &selected)
{
    m_selected = selected;
    for (QAbstractButton *button : m_buttons) {
        // The cast holds because m_buttons only ever receives the ChoiceButtons built in the
        // constructor.
        auto *choice = static_cast<ChoiceButton *>(button);
        choice->setSelected(m_selected.contains(choice->option().key));
    }
}

QAbstractButton *Choices::button(const QString &key) const
{
    for (QAbstractButton *button : m_buttons) {
        if (static_cast<ChoiceButton *>(button)->option().key == key)
            return button;
    }
    return nullptr;
}

ChoiceButton::ChoiceButton(Choices::Option option, bool multiple, QWidget *parent)
    : QAbstractButton(parent), m_option(std::move(option)), m_multiple(multiple)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setCheckable(true);
    setAccessibleName(m_option.label);
    setFont(Theme::textFont(TextStyle::body, QFont::Medium));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ChoiceButton::setSelected(bool selected)
{
    setChecked(selected);
}

qreal ChoiceButton::labelWidth(int width) const
{
    // The label leaves room for the trailing mark even where it is not drawn, so a pick never
    // rewraps it.
    return std::max(40, width - 2 * sidePadding - symbolFrame - spacing - 8 - markSize);
}

QSize ChoiceButton::sizeHint() const
{
    // The preferred row is 360 pixels wide, with the height its label needs at that width.
    return QSize(360, heightForWidth(360));
}

QSize ChoiceButton::minimumSizeHint() const
{
    // The minimum width is 32 + 28 + 14 + 80 + 18 = 172 pixels, and the minimum height is the
    // 56-pixel row.
    return QSize(2 * sidePadding + symbolFrame + spacing + 80 + markSize, minimumRow);
}

int ChoiceButton::heightForWidth(int width) const
{
    const qreal text = TextBlock::wrappedHeight(m_option.label, font(), labelWidth(width), 0);
    // Short labels fall back to the 56-pixel row; a label needing 50 pixels of wrapped text gives
    // 50 + 2 × 10 = 70.
    return std::max(minimumRow, int(std::ceil(text)) + 2 * labelPadding);
}

void ChoiceButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pressed row is dimmed as a whole, including its symbol, label and mark.
    if (isDown())
        painter.setOpacity(0.8);
    const QRectF box(rect());
    // Checked rows are filled with sun at 35% opacity, and the rest with the card colour.
    painter.fillPath(roundedRect(box, 16), isChecked() ? Theme::sun.color(0.35) : Theme::card.color());
    if (Focus::shown(this))
        paintFocusRing(painter, box.adjusted(1, 1, -1, -1), 15);

    const qreal symbolSide = 17;
    Symbols::draw(
        painter, m_option.symbol,
        QRectF(sidePadding + (symbolFrame - symbolSide) / 2, (height() - symbolSide) / 2, symbolSide, symbolSide),
        Theme::ink.color(), Theme::ink.color());

    const qreal textLeft = sidePadding + symbolFrame + spacing;
    const qreal textWidth = labelWidth(width());
    const qreal textHeight = TextBlock::wrappedHeight(m_option.label, font(), textWidth, 0);
    painter.setPen(Theme::ink.color());
    // The label is centred vertically and wrapped at the same width heightForWidth() measures, so
    // the drawn lines match the row's height.
    TextBlock::paintWrapped(painter, m_option.label, font(), QRectF(textLeft, (height() - textHeight) / 2, textWidth, textHeight + 1), 0);

    // Single-answer lists draw a check only on the checked row, while multi-answer lists also draw
    // an empty circle on unchecked rows.
    if (showsMark()) {
        const QRectF mark(width() - sidePadding - markSize, (height() - markSize) / 2.0, markSize, markSize);
        const QColor colour = isChecked() ? Theme::ink.color() : Theme::fog.color();
        Symbols::draw(painter, isChecked() ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), mark,
                      colour, colour);
    }
}

} // namespace corvane
