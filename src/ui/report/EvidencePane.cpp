/*
 * Gives each evidence pane its frame: a margin-free vertical stack, a centred placeholder for a
 * pane with nothing to show, and a scroll area that starts hidden. A pane either appends its
 * content straight to the stack, or creates a scroll area once and passes each new content to
 * setContent. setContent swaps the content in and hands the old widget to retireWidget. Unless
 * asked to go to the top, it then restores the earlier scroll position once the new content is
 * laid out.
 */
#include "ui/report/EvidencePane.h"

#include "ui/theme/ClearLayout.h"
#include "ui/theme/SymbolViews.h"
#include "ui/theme/Theme.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace corvane {

EvidencePane::EvidencePane(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
}

QWidget *EvidencePane::placeholder(const QString &title, TextFit fit)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("placeholder"));
    auto *stack = new QVBoxLayout(box);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(10);
    // The stretches above and below centre the pictogram and the title vertically in the pane.
    stack->addStretch(1);
    stack->addWidget(new SymbolIcon(QStringLiteral("text.magnifyingglass"), 36, Theme::muted, Theme::muted), 0,
                     Qt::AlignHCenter);
    auto *text = new TextBlock(title, Theme::textFont(TextStyle::title3, QFont::Bold), Theme::ink, fit);
    text->setObjectName(QStringLiteral("placeholderTitle"));
    stack->addWidget(text, 0, Qt::AlignHCenter);
    stack->addStretch(1);
    return box;
}

QScrollArea *EvidencePane::scrollArea()
{
    auto *scroll = new QScrollArea(this);
    scroll->hide();
    // The rows inside take focus and scroll into view; the area itself would be an empty Tab stop.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width and never scrolls sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

void EvidencePane::setContent(QScrollArea *scroll, QWidget *content, bool toTop)
{
    if (scroll) {
        // Read before the swap, since taking the old widget away changes the bar's range.
        const int at = scroll->verticalScrollBar()->value();
        QWidget *old = scroll->takeWidget();
        scroll->setWidget(content);
        // The card shows through: a scroll area fills its widget's background unless told not to.
        content->setAutoFillBackground(false);
        retireWidget(old);
        if (!toTop) {
            // The new content's range is known once it is laid out.
            QPointer<QScrollArea> guard(scroll);
            QMetaObject::invokeMethod(scroll, [guard, at] {
                // Nothing is set when the scroll area is gone before the queued call runs.
                if (guard)
                    guard->verticalScrollBar()->setValue(at);
            }, Qt::QueuedConnection);
        }
        return;
    }
    // The stretch below keeps the content at the top of the pane.
    m_stack->addWidget(content);
    m_stack->addStretch(1);
}

} // namespace corvane
