#pragma once

#include "app/ProjectDraft.h"
#include "assistants/BrandProfile.h"
#include "assistants/CancelToken.h"
#include "ui/intro/NewBrandPages.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace corvane {

class AppModel;
class ProjectEditor;

// The new-brand sheet's content: the brand's website, a connection if none exists, the research,
// then the project editor with the draft. It asks its host to close it through dismissRequested().
// It stores nothing itself: the editor creates the project through the model.
class NewBrandSheet : public QWidget {
    Q_OBJECT
public:
    enum class Step { website, connect, researching, review };
    Q_ENUM(Step)

    // The scaffold pages' size; the review page takes the editor's own.
    static constexpr QSize pageSize = NewBrandPage::pageSize;

    explicit NewBrandSheet(AppModel &model, QWidget *parent = nullptr);
    ~NewBrandSheet() override;

    Step step() const { return m_step; }
    // The website text exactly as typed.
    QString website() const;
    void setWebsite(const QString &website);
    const std::optional<ProjectDraft> &draft() const { return m_draft; }
    // The result of the last research that completed.
    const std::optional<BrandProfile> &profile() const { return m_profile; }
    // The editor of the review page; null on the other pages.
    ProjectEditor *editor() const { return m_editor; }

    // The host of the typed address's homepage, else the text as typed.
    QString host() const;
    // What the editor shows above the draft: the profile's summary and who found how much.
    static std::optional<QString> researchSummary(const std::optional<BrandProfile> &profile);
    std::optional<QString> researchSummary() const { return researchSummary(m_profile); }

public Q_SLOTS:
    // The website page's "Continue" (and Return): research at once when ChatGPT can be billed,
    // else the connect page first.
    void submitWebsite();
    // A draft of the text exactly as typed, straight to the editor.
    void setUpByHand();
    // At most one research at a time: does nothing while one runs.
    void startResearch();
    // Back to the website page; the research's profile, when it comes, is dropped.
    void cancelResearch();

Q_SIGNALS:
    void dismissRequested();
    void stepChanged();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void setStep(Step step);
    void refresh();
    void planAvailabilityChanged();
    void signIn();
    void stopResearch();
    void finishResearch(BrandProfile profile);

    QPointer<AppModel> m_model;
    Step m_step = Step::website;
    std::optional<ProjectDraft> m_draft;
    std::optional<BrandProfile> m_profile;
    // The running research's token; a new research gets a new one.
    std::optional<CancelToken> m_research;
    // The website as it was typed when the running research started.
    QString m_researched;

    QVBoxLayout *m_layout = nullptr;
    NewBrandWebsitePage *m_websitePage = nullptr;
    NewBrandConnectPage *m_connectPage = nullptr;
    NewBrandResearchingPage *m_researchingPage = nullptr;
    QPointer<ProjectEditor> m_editor;
};

} // namespace corvane
