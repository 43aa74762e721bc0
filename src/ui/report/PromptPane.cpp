/*
 * Shows the prompts as a column of selectable rows under a fixed header. The constructor builds
 * the header and, only when the pane scrolls, the scroll area that later builds fill. Each build
 * makes a fresh list widget and records in m_rows each prompt id with its row, so setSelected can
 * restyle rows in place without rebuilding. Before the first build m_rows is empty and setSelected
 * changes nothing. A row's click hands its prompt id to the choose action given at construction.
 */
#include "ui/report/PromptPane.h"

#include "analysis/Bidi.h"
#include "base/Text.h"
#include "ui/report/ShareRing.h"
#include "ui/theme/ClearLayout.h"
#include "ui/theme/SelectableRow.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane {

PromptPane::PromptPane(const QString &brand, bool scrolls, Choose choose, QWidget *parent)
    : EvidencePane(parent), m_scrolls(scrolls), m_choose(std::move(choose))
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("promptsHeader"));
    // A tooltip shows a sentence only so far: the rest of a longer name is not copied in.
    header->setToolTip(plainToolTip(QStringLiteral("Least visible first. The ring is the share of answers that named ")
                                    + isolated(text::truncated(brand, longestToolTip)) + QLatin1Char('.')));
    auto *headerStack = new QVBoxLayout(header);
    headerStack->setContentsMargins(14, 14, 14, 14);
    headerStack->addWidget(new TextBlock(QStringLiteral("PROMPTS"), Theme::monoFont(11, true), Theme::muted, TextFit::line));
    stack()->addWidget(header);
    // m_scroll exists only in scrolling mode, and build tests m_scrolls before using it, so the
    // two stay in step.
    if (m_scrolls) {
        m_scroll = scrollArea();
        stack()->addWidget(m_scroll, 1);
        m_scroll->show();
    }
}

void PromptPane::build(const QList<Report::PromptRow> &prompts, const std::optional<QUuid> &selectedID)
{
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("promptList"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The pairs from the previous build point at rows that are about to be replaced, so they are
    // dropped before the new ones are recorded.
    m_rows.clear();
    for (const Report::PromptRow &prompt : prompts) {
        // With no selected id, no row is marked; if two prompts share an id, both are marked.
        const bool selected = selectedID && *selectedID == prompt.id;
        auto *content = new QWidget;
        auto *line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        // consistency is read as a percentage: 62 becomes a share of 0.62, which the ring shows as
        // 62, and a gap prompt gets its number in amber.
        line->addWidget(new ShareRing(prompt.consistency / 100.0, prompt.gap, 34), 0, Qt::AlignVCenter);
        // Shown and spoken as far as a tooltip shows it, as the other screens cut a long prompt.
        const QString shown = text::truncated(prompt.prompt, longestToolTip);
        auto *text =
            new TextBlock(shown, Theme::textFont(TextStyle::callout, selected ? QFont::DemiBold : QFont::Normal),
                          Theme::ink, TextFit::wrapped);
        text->setMaximumLines(3);
        text->setObjectName(QStringLiteral("promptText"));
        line->addWidget(text, 1, Qt::AlignVCenter);
        // The id is copied into the lambda, so the click does not reach back into the prompts list
        // after build returns.
        const QUuid id = prompt.id;
        auto *row = new SelectableRow(content, selected, [this, id] { m_choose(id); });
        row->setAccessibleName(shown);
        row->setObjectName(QStringLiteral("promptRow"));
        rows->addWidget(row);
        m_rows.append({id, row});
    }
    // When scrolling, the stretch keeps a short list at the top, and setContent is told whether
    // this is the first build, since m_list is still null then.
    if (m_scrolls) {
        rows->addStretch(1);
        setContent(m_scroll, list, m_list == nullptr);
    } else {
        // Without a scroll area, the new list takes the old one's place in the stack, and the old
        // one is retired rather than deleted at once, because a row's own click may have led here.
        if (m_list) {
            stack()->replaceWidget(m_list, list);
            retireWidget(m_list);
        } else {
            setContent(nullptr, list, true);
        }
    }
    m_list = list;
}

void PromptPane::setSelected(const std::optional<QUuid> &selectedID)
{
    // The font weight chosen in build is applied again here, with the text found by its promptText
    // object name; a row without that child only changes its selection mark.
    for (const auto &[id, row] : std::as_const(m_rows)) {
        const bool selected = selectedID && *selectedID == id;
        row->setSelected(selected);
        if (auto *text = row->content()->findChild<TextBlock *>(QStringLiteral("promptText")))
            text->setFont(Theme::textFont(TextStyle::callout, selected ? QFont::DemiBold : QFont::Normal));
    }
}

} // namespace corvane
