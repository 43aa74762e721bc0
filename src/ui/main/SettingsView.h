#pragma once

#include "app/ChatGPTConnection.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace corvane {

class AppModel;
class KeyField;
class RoundedPanel;
class Settings;
class Switch;
class TextBlock;

// The content of the Settings window: one grouped form of five sections (the ChatGPT plan, the
// API keys, the daily report e-mail, sync through a folder, general), every control written
// straight through to the app model and its settings, a text field once its editing finishes;
// there is no Save. The view keeps no settings of its own and
// redraws a section whenever what it shows changes in the model. The work its buttons start (a
// sign-in, a sign-out, a send) belongs to the model and goes on when the window is gone.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    // Asks the user for a folder, starting at `current`, and hands the one chosen to `chosen`;
    // nothing when the user cancels. Replaceable, so tests choose without a dialog.
    using FolderChooser =
        std::function<void(QWidget *parent, const QString &current, std::function<void(const QString &)> chosen)>;

    static constexpr int formWidth = 500;

    explicit SettingsView(AppModel &model, QWidget *parent = nullptr);

    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }
    // The dialog that picks a folder (folders only).
    static FolderChooser systemFolderChooser();

    // Under the key fields while the keyring does not answer.
    static QString keyringSentence();
    // The daily report's footer, naming the host of the report service at `server`.
    static QString dailyFooter(const std::optional<QString> &server);
    // In the daily report section while no report server is set.
    static QString reportServerNeeded()
    {
        return QStringLiteral("The daily report needs a report server: enter its https:// address.");
    }

    // The line that shows the model's notice, taken out of the form for a host that shows it
    // where it moves nothing (the Settings window pins it under the scrolling form); the view
    // still fills it and shows or hides it. Without a host taking it, it ends the form.
    QWidget *takeNoticeLine();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;

private:
    // The daily report's and the sync's sections, their rows built later; the notice's line.
    void addDailySection(QVBoxLayout *form);
    void addSyncSection(QVBoxLayout *form);
    void addNoticeLine(QVBoxLayout *form);
    // Rebuilds what the model's, the sign-in's, the settings' and the sync's changes touch.
    void followChanges();
    void buildPlan();
    void buildSignedOut(QVBoxLayout *stack);
    void buildSignedIn(QVBoxLayout *stack, const ChatGPTConnection::Account &account);
    QPushButton *newSignInButton();
    QWidget *newModelPicker();
    QWidget *newPlanUsageLine();
    void updateSignInButtons();
    void showNotice();
    void buildKeys(QVBoxLayout *stack);
    void showKeys();
    // Hands the model fields' edited text to the settings.
    void commitFields();
    void buildDaily();
    void buildDailyRows(bool on);
    // Stores the report server typed in, or says why it was refused.
    void commitReportServer();
    // Under the address: why it was refused, or that one is needed while none is set.
    void showReportServerNote();
    void buildSync();
    void buildSyncRows();
    void buildGeneral(QVBoxLayout *stack);
    void chooseFolder();

    AppModel &m_model;
    Settings &m_settings;
    FolderChooser m_chooseFolder;

    RoundedPanel *m_plan = nullptr;
    QPointer<QWidget> m_notice; // holds the notice line while there is a notice
    QList<QPointer<QPushButton>> m_signInButtons;
    QPointer<QComboBox> m_modelPicker;
    QPointer<QLineEdit> m_modelField;

    KeyField *m_openAIKey = nullptr;
    KeyField *m_anthropicKey = nullptr;
    QLineEdit *m_claudeModel = nullptr;
    QWidget *m_keyringLine = nullptr;

    Switch *m_dailySwitch = nullptr;
    QLineEdit *m_reportServer = nullptr;
    TextBlock *m_reportServerNote = nullptr;
    bool m_reportServerRefused = false;
    TextBlock *m_dailyFooter = nullptr;
    QWidget *m_dailyRows = nullptr;

    Switch *m_syncSwitch = nullptr;
    QWidget *m_syncRows = nullptr;

    Switch *m_webSearch = nullptr;
    Switch *m_openAtLogin = nullptr;
};

} // namespace corvane
