/*
 * Builds and rebuilds the check pane's contents in the stack layout it inherits. Each build clears
 * what the last one laid out, then shows either a placeholder or a head followed by a CheckList.
 * The head holds a latest-versus-previous summary and, with two checks or more, bars in
 * oldest-first order. The list and the bars both send a pick to the one Pick callback given at
 * construction. setSelected moves the mark in both without rebuilding, using the pointers build
 * left behind.
 */
#include "ui/report/CheckPane.h"

#include "ui/report/CheckBars.h"
#include "ui/report/CheckList.h"
#include "ui/report/LatestVersusPrevious.h"
#include "ui/theme/ClearLayout.h"
#include "ui/theme/Divider.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace corvane {

using Check = EvidenceCheck;

CheckPane::CheckPane(bool scrolls, Pick pick, QWidget *parent)
    : EvidencePane(parent), m_scrolls(scrolls), m_pick(std::move(pick))
{
}

void CheckPane::build(const EvidenceChecks &checks, const std::optional<QString> &failure, const QString &brand,
                      std::optional<qsizetype> selectedIndex)
{
    // The pane is built anew, the list too, so that it follows the prompts in the Tab order; the
    // new list stands where the old one was scrolled to.
    const int scrolledTo = m_list ? m_list->verticalScrollBar()->value() : 0;
    clearLayout(stack());
    // Both are reset here so that setSelected does nothing while a placeholder stands, since then
    // no list or bars exist.
    m_list = nullptr;
    m_bars = nullptr;

    if (checks.isEmpty()) {
        // m_content is set on this path too, so isBuilt reports a pane that shows only a
        // placeholder as built.
        m_content = failure ? placeholder(*failure, TextFit::wrapped) : placeholder(QStringLiteral("No checks yet"));
        stack()->addWidget(m_content, 1);
        return;
    }

    auto *head = new QWidget;
    head->setObjectName(QStringLiteral("checkHead"));
    auto *headStack = new QVBoxLayout(head);
    headStack->setContentsMargins(0, 0, 0, 0);
    headStack->setSpacing(0);
    auto *summary = new QWidget;
    auto *summaryStack = new QVBoxLayout(summary);
    summaryStack->setContentsMargins(14, 14, 14, 14);
    // Checks are newest first: index 0 is the latest and index 1 the one before it. A single check
    // has nothing to compare against.
    const std::optional<Check> previous = checks.size() >= 2 ? std::optional(checks.at(1)) : std::nullopt;
    summaryStack->addWidget(new LatestVersusPrevious(checks.at(0), previous, brand));
    headStack->addWidget(summary);
    headStack->addWidget(new Divider);

    if (checks.size() >= 2) {
        auto *barsBox = new QWidget;
        auto *barsStack = new QVBoxLayout(barsBox);
        barsStack->setContentsMargins(14, 12, 14, 12);
        // The bars are given the checks in reversed order, where the same index would name a
        // different check, so the selection is passed as a run ID instead.
        const std::optional<QUuid> selectedID = selectedIndex ? std::optional(checks.id(*selectedIndex)) : std::nullopt;
        m_bars = new CheckBars(checks.reversed(), selectedID, [this](const Check &check) { m_pick(check); });
        m_bars->setFixedHeight(64);
        barsStack->addWidget(m_bars);
        headStack->addWidget(barsBox);
        headStack->addWidget(new Divider);
    }
    stack()->addWidget(head);
    m_content = head;

    // Both callbacks go through this pane's m_pick rather than holding it directly.
    m_list = new CheckList(checks, selectedIndex, [this](const Check &check) { m_pick(check); });
    m_list->setObjectName(QStringLiteral("checkList"));
    // A scrolling list takes the layout's stretch itself. A full-height list keeps its natural
    // height and a trailing stretch takes the rest.
    if (m_scrolls) {
        stack()->addWidget(m_list, 1);
        // The scroll is handed to CheckList to apply once its rows are laid out at the size it
        // gets.
        m_list->scrollOnceLaidOut(scrolledTo);
    } else {
        m_list->setFullHeight();
        stack()->addWidget(m_list);
        stack()->addStretch(1);
    }
}

void CheckPane::setSelected(const EvidenceChecks &checks, std::optional<qsizetype> index)
{
    if (m_list)
        m_list->setSelectedRow(index);
    // The bars take a run ID, so the index into `checks` is turned into one here.
    if (m_bars)
        m_bars->setSelected(index ? std::optional(checks.id(*index)) : std::nullopt);
}

} // namespace corvane
