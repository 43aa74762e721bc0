/*
 * Builds the shared frame of an introduction page: an eyebrow, a title, optional text and optional
 * content stacked in a column that scrolls, is centred and is capped in width, with the actions
 * held at the foot outside the scroll. The bare constructor builds nothing; compose() records the
 * parts and lays them out. The helpers make the primary button, which emits primaryPressed when
 * clicked and also presses on Return, plus a plain column widget and a frameless field set in a
 * rounded card.
 */
#include "ui/intro/IntroPage.h"

#include "ui/theme/IntroPrimary.h"
#include "ui/theme/RoundedPanel.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane {

namespace {

// A column centred in whatever width it is offered, never wider than its limit.
QWidget *centred(QWidget *column, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    // The stretches share whatever width is left beside the column equally, so a column held at
    // its maximum width stands in the middle.
    layout->addWidget(column, 100);
    layout->addStretch(1);
    return row;
}

// Return and Enter press the focused button it watches, as Space does.
class ReturnPresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Masking out the keypad flag lets the keypad's Enter count, while Shift or Ctrl with
        // Return passes on untouched.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // The filter is only installed on the button it watches (pressOnReturn()), so the cast
        // holds.
        auto *button = static_cast<QAbstractButton *>(watched);
        if (button->isEnabled() && !key->isAutoRepeat())
            button->click();
        // The key is eaten even when nothing is clicked, so a held Return does not click again and
        // a disabled button does not pass Return on.
        return true;
    }
};

} // namespace

IntroPage::IntroPage(QString eyebrow, QString title, std::optional<QString> text, QWidget *content, QWidget *actions,
                     QWidget *parent)
    : IntroPage(parent)
{
    compose(std::move(eyebrow), std::move(title), std::move(text), content, actions);
}

IntroPage::IntroPage(QWidget *parent) : QWidget(parent)
{
}

void IntroPage::compose(QString eyebrow, QString title, std::optional<QString> text, QWidget *content, QWidget *actions)
{
    m_eyebrow = std::move(eyebrow);
    m_title = std::move(title);
    m_text = std::move(text);
    m_content = content;
    m_actions = actions;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *column = new QWidget;
    // The extra 48 is the column's 24-point margins on each side, so the parts themselves get
    // columnWidth at most.
    column->setMaximumWidth(columnWidth + 48);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(24, 28, 24, 16);
    stack->setSpacing(18);

    QFont eyebrowFont = Theme::monoFont(11, true);
    eyebrowFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    auto *eyebrowLine = new TextBlock(m_eyebrow.toUpper(), eyebrowFont, Theme::muted, TextFit::wrapped);
    eyebrowLine->setObjectName(QStringLiteral("eyebrow"));
    stack->addWidget(eyebrowLine);

    QFont titleFont = Theme::displayFont(40, 800);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.9);
    auto *titleBlock = new TextBlock(m_title, titleFont, Theme::ink, TextFit::wrapped);
    titleBlock->setObjectName(QStringLiteral("title"));
    // A title of one long word (a site's host) breaks within the word instead of being cut.
    titleBlock->setWordsMayBreak(true);
    titleBlock->setAccessibleName(m_title);
    stack->addWidget(titleBlock);

    if (m_text) {
        auto *textBlock = new TextBlock(*m_text, Theme::textFont(TextStyle::title3), Theme::muted, TextFit::wrapped);
        textBlock->setObjectName(QStringLiteral("text"));
        stack->addWidget(textBlock);
    }
    if (m_content) {
        // Six more points above the content than between the other parts.
        auto *holder = new QWidget;
        auto *holding = new QVBoxLayout(holder);
        holding->setContentsMargins(0, 6, 0, 0);
        holding->setSpacing(0);
        holding->addWidget(m_content);
        stack->addWidget(holder);
    }
    stack->addStretch(1);

    // No parent here: setWidget() below gives the body to the scroll area.
    auto *body = centred(column, nullptr);
    body->setAutoFillBackground(false);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(body);
    // Resizable with no horizontal bar, the body follows the viewport's width, so the wrapped text
    // reflows instead of scrolling sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The scrolling column is no stop of its own for Tab; its controls are.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The hidden bars still hold the scroll position, which IntroFlow::showPage() reads and sets
    // again when a step is drawn afresh; the wheel still scrolls.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);

    // The actions stay at the foot, outside the scrolling column.
    auto *foot = new QWidget;
    // The same cap as the column, so the buttons line up with the text above them.
    foot->setMaximumWidth(columnWidth + 48);
    auto *footStack = new QVBoxLayout(foot);
    footStack->setContentsMargins(24, 8, 24, 24);
    footStack->setSpacing(12);
    if (m_actions)
        footStack->addWidget(m_actions);
    layout->addWidget(centred(foot, this));
}

QPushButton *IntroPage::makePrimary(const QString &title)
{
    auto *button = new QPushButton(title);
    IntroPrimary::apply(button);
    // Not auto-default: Return presses this button only while it has focus, through the filter
    // below.
    button->setAutoDefault(false);
    pressOnReturn(button);
    // What the press does is said where a page or the flow connects to it (onPrimary()).
    connect(button, &QPushButton::clicked, this, &IntroPage::primaryPressed);
    // The last button made this way is the page's primary.
    m_primary = button;
    return button;
}

void IntroPage::pressOnReturn(QAbstractButton *button)
{
    // Parented to the button, the filter is deleted along with it.
    button->installEventFilter(new ReturnPresses(button));
}

QWidget *IntroPage::columnWidget(int spacing, QLayout **out)
{
    auto *widget = new QWidget;
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    if (out)
        *out = layout;
    return widget;
}

QWidget *IntroPage::fieldCard(QLineEdit *field, qreal radius, int padding)
{
    auto *card = new RoundedPanel(Theme::card, radius, padding, 0);
    // Without its own frame and with a transparent base, the field shows the card's fill and
    // rounded edge as its own.
    field->setFrame(false);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    card->stack()->addWidget(field);
    return card;
}

} // namespace corvane
