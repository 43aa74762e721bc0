#pragma once

#include "ui/report/EvidenceChecks.h"
#include "ui/report/EvidencePane.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace corvane {

class CheckBars;
class CheckList;

// The Answers tab's middle pane: every check that asked the selected prompt, newest first, under a
// summary of the latest against the one before and, with two checks or more, a bar per check. With
// `scrolls` the list scrolls on its own; without, it is laid out at full height.
class CheckPane : public EvidencePane {
public:
    using Pick = std::function<void(const EvidenceCheck &)>;

    CheckPane(bool scrolls, Pick pick, QWidget *parent = nullptr);

    // The pane anew for `checks`, the one at `selected` marked, the list where the old one was
    // scrolled to; without checks, a placeholder saying `failure` or that there are none yet.
    void build(const EvidenceChecks &checks, const std::optional<QString> &failure, const QString &brand,
               std::optional<qsizetype> selected);
    // Marks the check of `checks` at `selected` in the list and the bars.
    void setSelected(const EvidenceChecks &checks, std::optional<qsizetype> selected);
    bool isBuilt() const { return m_content != nullptr; }

private:
    bool m_scrolls;
    Pick m_pick;
    QWidget *m_content = nullptr;
    CheckList *m_list = nullptr;
    QPointer<CheckBars> m_bars;
};

} // namespace corvane
