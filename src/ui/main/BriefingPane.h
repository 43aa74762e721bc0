#pragma once

#include <QWidget>

namespace corvane {

class AppModel;
class BriefingView;
class TabPage;

// The Briefing in the detail column: what changed across all brands, over every project reduced
// to its active prompts; its links open a brand's forecast or a prompt's answers, and its track
// buttons add a newly named brand to the project's competitors.
class BriefingPane : public QWidget {
    Q_OBJECT
public:
    explicit BriefingPane(AppModel &model, QWidget *parent = nullptr);

    // Shows the briefing as the model has it now.
    void refresh();
    BriefingView *view() const { return m_view; }

private:
    AppModel &m_model;
    BriefingView *m_view;
    TabPage *m_page;
};

} // namespace corvane
