#pragma once

#include "analysis/Report.h"
#include "ui/report/EvidencePane.h"

#include <QUuid>

#include <functional>
#include <optional>

class QScrollArea;

namespace corvane {

class SelectableRow;

// The Answers tab's first pane: under its heading, the prompts as the report orders them (least
// visible first), each with a ring of how often its answers name the brand; the selected one
// stands out. With `scrolls` the list scrolls on its own.
class PromptPane : public EvidencePane {
public:
    using Choose = std::function<void(const QUuid &)>;

    PromptPane(const QString &brand, bool scrolls, Choose choose, QWidget *parent = nullptr);

    // The rows anew, `selected` marked, scrolled where the old ones were.
    void build(const QList<Report::PromptRow> &prompts, const std::optional<QUuid> &selected);
    // Marks `selected` in the rows there are.
    void setSelected(const std::optional<QUuid> &selected);
    bool isBuilt() const { return m_list != nullptr; }

private:
    bool m_scrolls;
    Choose m_choose;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QList<QPair<QUuid, SelectableRow *>> m_rows;
};

} // namespace corvane
