#pragma once

#include "app/ProjectDraft.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace corvane {

class AppModel;
class PromptsEditor;
class Switch;

// The sheet's content that creates a brand or edits one: the brand and the other ways it is
// written, its website, country and competitors, the buyer prompts, the ChatGPT models to check,
// the answers per question and the automatic schedule. It keeps the edits to itself and hands them
// to the app model as one draft when the user confirms. It asks its host to close it through
// dismissRequested() (Cancel, or after a save); a save that fails keeps it open and says why.
class ProjectEditor : public QWidget {
    Q_OBJECT
public:
    // What the editor works on: a new project, or the stored project with this identifier.
    struct Target {
        std::optional<QUuid> project;

        static Target newProject() { return {}; }
        static Target edit(const QUuid &id) { return {id}; }
        bool isNew() const { return !project.has_value(); }
        // "new", or the project's identifier.
        QString identity() const { return project ? project->toString(QUuid::WithoutBraces) : QStringLiteral("new"); }
        bool operator==(const Target &) const = default;
    };

    static constexpr int formWidth = 620;
    static constexpr int minimumFormHeight = 680;

    // `draft` is where a new brand starts from; `summary` and `problem` (empty: none) are what a
    // website research found, shown above the fields.
    ProjectEditor(AppModel &model, Target target, std::optional<ProjectDraft> draft = std::nullopt,
                  QString summary = {}, QString problem = {}, QWidget *parent = nullptr);
    ~ProjectEditor() override;

    Target target() const { return m_target; }

    // A comma-separated text as names: entries trimmed of spaces and tabs, empty ones dropped,
    // order and repeats as typed.
    static QStringList commaList(const QString &text);
    // Requests of one check: prompt lines × answers × the larger of 1 and the models.
    int requestCount() const;
    // The line under the answers stepper.
    QString requestLine() const;
    // The form as a draft: texts as typed (a read-only field cut short: the whole text it started
    // with), names through commaList (a name cut short and left as shown: the whole name; a name
    // with a comma in it left as it came: that one name).
    ProjectDraft draft() const;
    // "Save", "Create and Check" (a back end exists) or "Create".
    QString confirmTitle() const;
    // A brand other than blanks, and at least one prompt line.
    bool canConfirm() const;

    // The form's state.
    const QStringList &prompts() const { return m_prompts; }
    const QStringList &models() const { return m_models; }
    int samples() const { return m_samples; }
    const QString &schedule() const { return m_schedule; }

    // Turning a model on or off, as its toggle does; the last model on stays on.
    void toggleModel(const QString &slug, bool on);
    // Stores the draft and awaits its write, confirming nothing more meanwhile; closes the sheet
    // when it was stored, then checks a new brand when it can be checked. A refused save keeps the
    // sheet with the model's sentence, and no check starts.
    void save();

    // The height that shows the whole form without scrolling at the form's width.
    int fullHeight() const;

    // The controls, for the host and tests.
    QLineEdit *brandField() const { return m_brand; }
    QLineEdit *websiteField() const { return m_website; }
    QLineEdit *aliasesField() const { return m_aliases; }
    QLineEdit *competitorsField() const { return m_competitors; }
    QLineEdit *countryField() const { return m_country; }
    PromptsEditor *promptsEditor() const { return m_promptsEditor; }
    QSpinBox *samplesBox() const { return m_samplesBox; }
    QComboBox *scheduleBox() const { return m_scheduleBox; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *confirmButton() const { return m_confirm; }
    // The model toggles by slug (none while no models are offered).
    QList<Switch *> modelToggles() const;
    // The "Model" row's value while no models are offered; empty otherwise.
    QString modelRowValue() const;
    // The research section's texts, or none without it.
    QStringList researchTexts() const;
    // The sentence of the last refused save, empty when none is shown.
    QString failureText() const;

Q_SIGNALS:
    void dismissRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    // A name as its field shows it (cut short when too long to edit), and whole.
    struct CutName {
        QString shown;
        QString whole;
    };
    // What keeps the names cut short, and those with a comma in them, in a names field whole.
    class CutNames;
    // The names of a names field, as commaList gives them, each cut name left as shown standing
    // for the whole name and each name with a comma in it left as it came for itself.
    static QStringList namesIn(const QLineEdit *field, const CutNames *cuts);

    void build(const QString &summary, const QString &problem);
    void buildResearch(QVBoxLayout *form, QWidget *page, const QString &summary, const QString &problem);
    void buildBrand(QVBoxLayout *form, QWidget *page);
    void buildPrompts(QVBoxLayout *form, QWidget *page);
    void buildModelSection(QVBoxLayout *form, QWidget *page);
    void buildAnswers(QVBoxLayout *form, QWidget *page);
    void buildSchedule(QVBoxLayout *form, QWidget *page);
    void buildBar(QVBoxLayout *outer);
    void load(const std::optional<ProjectDraft> &initial);
    void fillDefaultModels();
    void showState();
    void buildModels();
    void refreshModels();
    void refreshConfirm();
    void refreshRequestLine();
    void showFailure(const QString &sentence);
    // Says why a names field did nothing with an edit that touched a name cut short, or no more.
    void showRefusedEdit(bool refused);
    QCoro::Task<> saveDraft(ProjectDraft draft, bool checkAfter);

    AppModel &m_model;
    Target m_target;

    QStringList m_prompts;
    QString m_schedule = QStringLiteral("daily");
    int m_samples = 5;
    QStringList m_models;
    bool m_saved = false;
    // A save's write is awaited.
    bool m_saving = false;
    // The texts the fields start with.
    struct {
        QString brand, website, country;
        QStringList aliasNames, competitorNames;
    } m_loaded;
    // The names kept whole in the names fields; none when a field holds none or can't be edited.
    CutNames *m_cutAliases = nullptr;
    CutNames *m_cutCompetitors = nullptr;

    QLineEdit *m_brand = nullptr;
    QLineEdit *m_website = nullptr;
    QLineEdit *m_aliases = nullptr;
    QLineEdit *m_competitors = nullptr;
    QLineEdit *m_country = nullptr;
    PromptsEditor *m_promptsEditor = nullptr;
    QWidget *m_researchSection = nullptr;
    QVBoxLayout *m_modelsStack = nullptr;
    QList<Switch *> m_toggles;
    QLabel *m_modelValue = nullptr;
    QSpinBox *m_samplesBox = nullptr;
    QLabel *m_requestFooter = nullptr;
    QComboBox *m_scheduleBox = nullptr;
    QLabel *m_failure = nullptr;
    QLabel *m_cutNote = nullptr;
    QLabel *m_refusedEdit = nullptr;
    QWidget *m_page = nullptr;
    QWidget *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
};

} // namespace corvane
