#pragma once

#include "app/EvidenceAnswer.h"
#include "ui/report/EvidenceCheck.h"
#include "ui/report/EvidencePane.h"

#include <functional>
#include <optional>

class QScrollArea;

namespace corvane {

// The Answers tab's last pane: one answer of the selected check with its marks (buttons to move
// between the check's answers), its chips, the answer text with the tracked names highlighted,
// and the sources it cites. With `scrolls` the answer scrolls on its own.
class AnswerPane : public EvidencePane {
public:
    using Choose = std::function<void(const EvidenceAnswer &)>;
    using Open = std::function<void(const QUrl &)>;

    AnswerPane(bool scrolls, Choose choose, Open open, QWidget *parent = nullptr);

    // Shows `shown`, an answer of `check`, from the top; without one, a placeholder saying
    // `failure` or that the prompt has no answers yet.
    void showAnswer(const Project &project, const EvidenceCheck *check, const std::optional<EvidenceItem> &shown,
                    const std::optional<QString> &failure);
    bool isBuilt() const { return m_content != nullptr; }

private:
    QWidget *answerContent(const Project &project, const EvidenceCheck &check, const EvidenceItem &shown);
    QWidget *sampleRow(const Project &project, const EvidenceCheck &check, const EvidenceItem &shown);
    QWidget *sourcesBlock(const Project &project, const Answer &answer);

    bool m_scrolls;
    Choose m_choose;
    Open m_open;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace corvane
