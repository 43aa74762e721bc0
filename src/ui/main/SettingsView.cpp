#include "SettingsView.h"

#include "app/AppModel.h"
#include "app/Detached.h"
#include "model/Clock.h"
#include "ui/theme/ClearLayout.h"
#include "ui/theme/Focus.h"
#include "ui/theme/KeyField.h"
#include "ui/theme/LinkButton.h"
#include "ui/theme/OnScreen.h"
#include "ui/theme/RoundedPanel.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/SignInButton.h"
#include "ui/theme/Switch.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QUrl>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int rowSpacing = 10;

TextBlock *text(const QString &value, TextStyle style = TextStyle::body, DynamicColor colour = Theme::ink,
                TextFit fit = TextFit::wrapped)
{
    auto *block = new TextBlock(value, Theme::textFont(style), colour, fit);
    return block;
}

// A form row: the label at the left, the value or control at the right.
QWidget *row(const QString &label, QWidget *value, QWidget *parent = nullptr)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *name = text(label, TextStyle::body, Theme::ink, TextFit::line);
    layout->addWidget(name, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(value, 0, Qt::AlignVCenter);
    return holder;
}

// A value shown at a row's right: one line, cut with "…", the whole text in the tooltip.
TextBlock *value(const QString &shown, DynamicColor colour = Theme::muted, const QString &objectName = {})
{
    auto *block = new TextBlock(shown, Theme::textFont(TextStyle::body), colour, TextFit::elided);
    block->setToolTip(plainToolTip(shown));
    block->setAlignment(Qt::AlignRight);
    block->setObjectName(objectName);
    block->setMinimumWidth(std::min(block->sizeHint().width(), 80));
    block->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return block;
}

// A switch row whose switch is the row's label as well.
Switch *addSwitch(QVBoxLayout *stack, const QString &label)
{
    auto *toggle = new Switch(SwitchDress::row, label);
    stack->addWidget(toggle);
    return toggle;
}

RoundedPanel *section(QVBoxLayout *form, const QString &header)
{
    if (!header.isEmpty()) {
        auto *title = text(header, TextStyle::headline, Theme::ink, TextFit::wrapped);
        title->setContentsMargins(4, 0, 0, 0);
        form->addWidget(title);
    }
    auto *panel = new RoundedPanel(Theme::card, 10, 14, rowSpacing);
    form->addWidget(panel);
    // Where the keyboard waits when a control of the section it was on goes or is busy.
    Focus::addQuietPlace(panel, 10);
    return panel;
}

TextBlock *footer(QVBoxLayout *form, const QString &line, const QString &objectName)
{
    auto *block = text(line, TextStyle::caption, Theme::muted);
    block->setObjectName(objectName);
    block->setContentsMargins(4, 0, 4, 0);
    form->addWidget(block);
    form->addSpacing(8);
    return block;
}

KeyField *keyField(const QString &name)
{
    auto *field = new KeyField(name);
    field->setMinimumWidth(240);
    field->setContextMenuPolicy(Qt::NoContextMenu);
    return field;
}

} // namespace

SettingsView::SettingsView(AppModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_settings(model.settings()), m_chooseFolder(systemFolderChooser())
{
    setObjectName(QStringLiteral("settingsView"));
    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(20, 20, 20, 20);
    form->setSpacing(6);

    m_plan = section(form, QStringLiteral("Use your ChatGPT plan"));
    form->addSpacing(12);

    RoundedPanel *keys = section(form, QStringLiteral("API keys (optional)"));
    buildKeys(keys->stack());
    footer(form,
           QStringLiteral("An OpenAI key checks ChatGPT when you aren't signed in. An Anthropic key adds Claude checks: "
                          "Anthropic doesn't let other apps sign in with a Claude account. Keys stay in your keyring."),
           QStringLiteral("keysFooter"));

    addDailySection(form);
    addSyncSection(form);

    RoundedPanel *general = section(form, {});
    buildGeneral(general->stack());
    footer(form,
           QStringLiteral("Answers come from the API, without the ChatGPT app's memory or personalisation, so they "
                          "approximate what people see."),
           QStringLiteral("generalFooter"));
    addNoticeLine(form);
    form->addStretch(1);

    followChanges();
    buildPlan();
    showNotice();
    showKeys();
    buildDaily();
    buildSync();
}

void SettingsView::addDailySection(QVBoxLayout *form)
{
    RoundedPanel *daily = section(form, {});
    m_dailySwitch = addSwitch(daily->stack(), QStringLiteral("Email me a daily report"));
    m_reportServer = new QLineEdit;
    m_reportServer->setObjectName(QStringLiteral("reportServer"));
    m_reportServer->setAccessibleName(QStringLiteral("Report server"));
    m_reportServer->setPlaceholderText(QStringLiteral("https://"));
    m_reportServer->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    m_reportServer->setMinimumWidth(240);
    m_reportServer->setText(m_settings.reportServer().value_or(QString()));
    // An address half typed is no address: it is taken, or refused, when its editing finishes.
    Focus::onPress(m_reportServer, Focus::Press::acts, &QLineEdit::editingFinished, this, &SettingsView::commitReportServer);
    daily->stack()->addWidget(row(QStringLiteral("Report server"), m_reportServer));
    m_reportServerNote = text(reportServerNeeded(), TextStyle::callout, Theme::amber);
    m_reportServerNote->setObjectName(QStringLiteral("reportServerNote"));
    daily->stack()->addWidget(m_reportServerNote);
    m_dailyRows = new QWidget;
    auto *dailyRows = new QVBoxLayout(m_dailyRows);
    dailyRows->setContentsMargins(0, 0, 0, 0);
    dailyRows->setSpacing(rowSpacing);
    daily->stack()->addWidget(m_dailyRows);
    Focus::onPress(m_dailySwitch, Focus::Press::acts, &QAbstractButton::toggled, this, [this](bool on) { m_settings.setDailyEmail(on); });
    m_dailyFooter = footer(form, dailyFooter(m_settings.reportServer()), QStringLiteral("dailyFooter"));
}

void SettingsView::addSyncSection(QVBoxLayout *form)
{
    RoundedPanel *sync = section(form, {});
    m_syncSwitch = addSwitch(sync->stack(), QStringLiteral("Sync through a folder"));
    m_syncRows = new QWidget;
    auto *syncRows = new QVBoxLayout(m_syncRows);
    syncRows->setContentsMargins(0, 0, 0, 0);
    syncRows->setSpacing(rowSpacing);
    sync->stack()->addWidget(m_syncRows);
    Focus::onPress(m_syncSwitch, Focus::Press::acts, &QAbstractButton::toggled, this, [this](bool on) { m_model.syncStatus().setEnabled(on); });
    footer(form,
           QStringLiteral("Your brands, prompts and answers stay in your own sync folder, on every computer that syncs "
                          "it."),
           QStringLiteral("syncFooter"));
}

void SettingsView::addNoticeLine(QVBoxLayout *form)
{
    // The model's notice comes and goes while the user types: under everything, it moves no field.
    m_notice = new QWidget;
    m_notice->setObjectName(QStringLiteral("noticeLine"));
    auto *noticeLayout = new QVBoxLayout(m_notice);
    noticeLayout->setContentsMargins(4, 0, 4, 0);
    form->addWidget(m_notice);
    // Drawn, the line has shown the notice to the user, as the main window's banner does.
    whenDrawn(m_notice, [this] { m_model.noticeSeen(); });
}

void SettingsView::followChanges()
{
    const ChatGPTConnection &auth = m_model.chatGPTConnection();
    connect(&auth, &ChatGPTConnection::accountChanged, this, [this] {
        buildPlan();
        buildDaily();
    });
    connect(&auth, &ChatGPTConnection::signingInChanged, this, &SettingsView::updateSignInButtons);
    connect(&m_model, &AppModel::availableModelsChanged, this, &SettingsView::buildPlan);
    connect(&m_model, &AppModel::noticeChanged, this, &SettingsView::showNotice);
    connect(&m_settings, &Settings::chatGPTModelChanged, this, [this] {
        if (m_modelPicker) {
            const int index = m_modelPicker->findData(m_settings.chatGPTModel());
            if (index != m_modelPicker->currentIndex())
                m_modelPicker->setCurrentIndex(index);
        }
        if (m_modelField && m_modelField->text() != m_settings.chatGPTModel())
            m_modelField->setText(m_settings.chatGPTModel());
    });
    connect(&m_model, &AppModel::openAIKeyChanged, this, &SettingsView::showKeys);
    connect(&m_model, &AppModel::anthropicKeyChanged, this, &SettingsView::showKeys);
    connect(&m_settings, &Settings::anthropicModelChanged, this, &SettingsView::showKeys);
    connect(&m_model, &AppModel::keyringUnavailableChanged, this, &SettingsView::showKeys);
    connect(&m_settings, &Settings::dailyEmailChanged, this, &SettingsView::buildDaily);
    connect(&m_settings, &Settings::reportServerChanged, this, [this] {
        m_dailyFooter->setText(dailyFooter(m_settings.reportServer()));
        // An address being typed stays as typed; a change from elsewhere shows.
        if (!m_reportServer->isModified())
            m_reportServer->setText(m_settings.reportServer().value_or(QString()));
        buildDaily();
    });
    connect(&m_model, &AppModel::dailyEmailStatusChanged, this, &SettingsView::buildDaily);
    connect(&m_settings, &Settings::cloudFolderChanged, this, &SettingsView::buildSync);
    connect(&m_model.syncStatus(), &SyncStatus::changed, this, &SettingsView::buildSync);
    connect(&m_settings, &Settings::webSearchChanged, this,
            [this] { m_webSearch->setCheckedQuietly(m_settings.webSearch()); });
    connect(&m_model, &AppModel::openAtLoginChanged, this,
            [this] { m_openAtLogin->setCheckedQuietly(m_model.openAtLogin()); });
}

QString SettingsView::keyringSentence()
{
    return KeyField::keyringSentence();
}

QString SettingsView::dailyFooter(const std::optional<QString> &server)
{
    const QString host = server ? QUrl(*server).host() : QString();
    return QStringLiteral("After the day's checks: each brand's latest numbers, the change since yesterday and last "
                          "week, who ChatGPT named, and where you're missing. The numbers pass through ")
        + (host.isEmpty() ? QStringLiteral("the report service") : host)
        + QStringLiteral(" to be emailed and aren't kept; answer text never leaves your computer.");
}

SettingsView::FolderChooser SettingsView::systemFolderChooser()
{
    return [](QWidget *parent, const QString &current, std::function<void(const QString &)> chosen) {
        auto *dialog = new QFileDialog(parent, QStringLiteral("Choose a Sync Folder"), current);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::WindowModal);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString &folder) {
            if (!folder.isEmpty())
                chosen(folder);
        });
        dialog->open();
    };
}

int SettingsView::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

bool SettingsView::event(QEvent *event)
{
    // The desktop's autostart entry may have changed behind the app's back.
    if (event->type() == QEvent::Show)
        m_openAtLogin->setCheckedQuietly(m_model.openAtLogin());
    // A field still being edited when the window goes has been finished all the same.
    if (event->type() == QEvent::Hide)
        commitFields();
    // In the window's scroll area the form is as tall as its rows need at its width, so the area
    // scrolls it instead of squeezing the rows.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize) {
        const int needed = heightForWidth(width());
        if (needed != minimumHeight())
            setMinimumHeight(needed);
    }
    return QWidget::event(event);
}

QSize SettingsView::sizeHint() const
{
    return QSize(formWidth, heightForWidth(formWidth));
}

// Section 1 ---------------------------------------------------------------

void SettingsView::buildPlan()
{
    // A model name being typed goes with the field it is typed in: it is finished first.
    commitFields();
    Focus::keepThrough(
        m_plan,
        [this] {
            QVBoxLayout *stack = m_plan->stack();
            clearLayout(stack);
            m_signInButtons.clear();

            if (const std::optional<ChatGPTConnection::Account> &account = m_model.chatGPTConnection().account())
                buildSignedIn(stack, *account);
            else
                buildSignedOut(stack);

            updateSignInButtons();
        },
        Focus::Kept::alike);
}

QPushButton *SettingsView::newSignInButton()
{
    auto *button = new SignInButton(SignInDress::compact);
    button->setObjectName(QStringLiteral("signIn"));
    Focus::onPress(button, Focus::Press::acts, &QPushButton::clicked, this, [model = QPointer<AppModel>(&m_model)] {
        // The sign-in is the model's: it goes on, and ends, whether or not this window is still there.
        if (model)
            startForUser(*model, model->signInWithChatGPT());
    });
    m_signInButtons.append(button);
    return button;
}

// Signed out: what the plan is for, and the way to sign in.
void SettingsView::buildSignedOut(QVBoxLayout *stack)
{
    auto *pitch = text(QStringLiteral("Run checks with the usage included in your ChatGPT Plus or Pro plan, instead "
                                      "of paying for API usage."),
                       TextStyle::body, Theme::muted);
    pitch->setObjectName(QStringLiteral("planPitch"));
    stack->addWidget(pitch);
    stack->addWidget(newSignInButton(), 0, Qt::AlignLeft);
}

// Signed in: the account, the model and the plan's usage when the plan may be used (the refusal
// otherwise), and the buttons to sign in again and to sign out.
void SettingsView::buildSignedIn(QVBoxLayout *stack, const ChatGPTConnection::Account &account)
{
    const QString email = account.email && !account.email->isEmpty() ? *account.email
                                                                      : QStringLiteral("ChatGPT account");
    stack->addWidget(row(QStringLiteral("Signed in as"), value(email, Theme::muted, QStringLiteral("signedInAs"))));
    if (m_model.planAvailable()) {
        stack->addWidget(row(QStringLiteral("Model"), newModelPicker()));
        stack->addWidget(newPlanUsageLine());
    } else {
        auto *refused = text(QStringLiteral("ChatGPT plan use wasn't allowed for this sign-in."), TextStyle::body,
                             Theme::muted);
        refused->setObjectName(QStringLiteral("planRefused"));
        stack->addWidget(refused);
    }
    auto *buttons = new QWidget;
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    if (!m_model.planAvailable())
        buttonRow->addWidget(newSignInButton());
    auto *signOut = new QPushButton(QStringLiteral("Sign Out"));
    signOut->setObjectName(QStringLiteral("signOut"));
    Focus::onPress(signOut, Focus::Press::acts, &QPushButton::clicked, this, [model = QPointer<AppModel>(&m_model)] {
        if (model)
            startForUser(*model, model->signOutOfChatGPT());
    });
    buttonRow->addWidget(signOut);
    buttonRow->addStretch(1);
    stack->addWidget(buttons);
}

// The plan's model: a list of the models the account offers, or the slug typed in while there is
// no list.
QWidget *SettingsView::newModelPicker()
{
    QWidget *picker;
    if (!m_model.availableModels().isEmpty()) {
        auto *combo = new QComboBox;
        combo->setAccessibleName(QStringLiteral("Model"));
        for (const ChatGPTModel &m : m_model.availableModels())
            combo->addItem(m.name, m.slug);
        combo->setCurrentIndex(combo->findData(m_settings.chatGPTModel()));
        connect(combo, &QComboBox::activated, this,
                [this, combo](int index) { m_settings.setChatGPTModel(combo->itemData(index).toString()); });
        m_modelPicker = combo;
        picker = combo;
    } else {
        auto *field = new QLineEdit(m_settings.chatGPTModel());
        field->setAccessibleName(QStringLiteral("Model"));
        field->setMinimumWidth(200);
        // A name half typed is no model: the setting takes the field when its editing finishes.
        Focus::onPress(field, Focus::Press::acts, &QLineEdit::editingFinished, this, &SettingsView::commitFields);
        m_modelField = field;
        picker = field;
    }
    picker->setObjectName(QStringLiteral("model"));
    return picker;
}

QWidget *SettingsView::newPlanUsageLine()
{
    auto *usage = new QWidget;
    auto *usageRow = new QHBoxLayout(usage);
    usageRow->setContentsMargins(0, 0, 0, 0);
    usageRow->addWidget(text(QStringLiteral("Using ChatGPT plan"), TextStyle::body, Theme::muted, TextFit::line));
    auto *manage = new LinkButton(QStringLiteral("Manage usage"));
    manage->setObjectName(QStringLiteral("manageUsage"));
    Focus::onPress(manage, Focus::Press::shows, &QAbstractButton::clicked, this, [this] { m_model.openUsagePage(); });
    usageRow->addWidget(manage);
    usageRow->addStretch(1);
    return usage;
}

void SettingsView::updateSignInButtons()
{
    const bool waiting = m_model.chatGPTConnection().signingIn();
    for (const QPointer<QPushButton> &button : std::as_const(m_signInButtons)) {
        if (!button)
            continue;
        button->setText(waiting ? QStringLiteral("Waiting for your browser\u2026") : QStringLiteral("Continue with ChatGPT"));
        button->setEnabled(!waiting);
        button->updateGeometry();
    }
}

QWidget *SettingsView::takeNoticeLine()
{
    layout()->removeWidget(m_notice);
    m_notice->setParent(nullptr);
    return m_notice;
}

void SettingsView::showNotice()
{
    if (!m_notice)
        return;
    clearLayout(m_notice->layout());
    const std::optional<QString> &notice = m_model.notice();
    m_notice->setVisible(bool(notice));
    if (!notice)
        return;
    // The notice may carry a server's words: shown as written, never as markup.
    auto *line = text(*notice, TextStyle::callout, DynamicColor(qRgb(230, 126, 0), qRgb(255, 159, 10)));
    line->setObjectName(QStringLiteral("notice"));
    m_notice->layout()->addWidget(line);
}

// Section 2 ---------------------------------------------------------------

void SettingsView::buildKeys(QVBoxLayout *stack)
{
    m_openAIKey = keyField(QStringLiteral("OpenAI API key"));
    m_openAIKey->setObjectName(QStringLiteral("openAIKey"));
    m_anthropicKey = keyField(QStringLiteral("Anthropic API key"));
    m_anthropicKey->setObjectName(QStringLiteral("anthropicKey"));
    m_claudeModel = new QLineEdit;
    m_claudeModel->setObjectName(QStringLiteral("claudeModel"));
    m_claudeModel->setAccessibleName(QStringLiteral("Claude model"));
    m_claudeModel->setMinimumWidth(240);
    stack->addWidget(row(QStringLiteral("OpenAI API key"), m_openAIKey));
    stack->addWidget(row(QStringLiteral("Anthropic API key"), m_anthropicKey));
    m_keyringLine = text(keyringSentence(), TextStyle::callout, Theme::amber);
    m_keyringLine->setObjectName(QStringLiteral("keyring"));
    stack->addWidget(m_keyringLine);
    stack->addWidget(row(QStringLiteral("Claude model"), m_claudeModel));
    // A key goes to the keyring, and becomes the one checks use, when its editing finishes.
    // A key the model refuses gives way in the field to the one it keeps.
    connect(m_openAIKey, &KeyField::committed, this, [this](const QString &key) {
        m_model.setOpenAIKey(key);
        showKeys();
    });
    connect(m_anthropicKey, &KeyField::committed, this, [this](const QString &key) {
        m_model.setAnthropicKey(key);
        showKeys();
    });
    Focus::onPress(m_claudeModel, Focus::Press::acts, &QLineEdit::editingFinished, this, &SettingsView::commitFields);
}

void SettingsView::commitFields()
{
    if (m_modelField && m_modelField->isModified()) {
        m_modelField->setModified(false);
        m_settings.setChatGPTModel(m_modelField->text());
    }
    if (m_claudeModel && m_claudeModel->isModified()) {
        m_claudeModel->setModified(false);
        m_settings.setAnthropicModel(m_claudeModel->text());
    }
    if (m_openAIKey)
        m_openAIKey->commit();
    if (m_anthropicKey)
        m_anthropicKey->commit();
}

void SettingsView::showKeys()
{
    // Only a change from elsewhere (the start-up read) is written into a field, and never over a
    // key the user is still typing.
    m_openAIKey->showKey(m_model.openAIKey());
    m_anthropicKey->showKey(m_model.anthropicKey());
    // The Claude model field shows the setting unless the user is editing it.
    if (!m_claudeModel->isModified() && m_claudeModel->text() != m_settings.anthropicModel())
        m_claudeModel->setText(m_settings.anthropicModel());
    m_keyringLine->setVisible(m_model.keyringUnavailable());
}

// Section 3 ---------------------------------------------------------------

void SettingsView::buildDaily()
{
    // Without a report server no report can go out, so the switch waits for one.
    const bool hasServer = m_settings.reportServer().has_value();
    const bool on = hasServer && m_settings.dailyEmail();
    m_dailySwitch->setEnabled(hasServer);
    m_dailySwitch->setCheckedQuietly(on);
    showReportServerNote();
    Focus::keepThrough(m_dailyRows, [this, on] { buildDailyRows(on); }, Focus::Kept::alike);
}

void SettingsView::buildDailyRows(bool on)
{
    QLayout *rows = m_dailyRows->layout();
    clearLayout(rows);
    m_dailyRows->setVisible(on);
    if (!on)
        return;
    const std::optional<ChatGPTConnection::Account> &account = m_model.chatGPTConnection().account();
    const bool hasEmail = account && account->email && !account->email->isEmpty();
    rows->addWidget(row(QStringLiteral("Sent to"),
                        value(hasEmail ? *account->email : QStringLiteral("Sign in with ChatGPT first"), Theme::muted,
                              QStringLiteral("sentTo"))));
    if (const std::optional<QString> &status = m_model.dailyEmailStatus()) {
        auto *line = text(*status, TextStyle::caption, Theme::muted);
        line->setObjectName(QStringLiteral("dailyStatus"));
        rows->addWidget(line);
    }
    auto *send = new QPushButton(QStringLiteral("Send Today's Report Now"));
    send->setObjectName(QStringLiteral("sendReport"));
    send->setEnabled(hasEmail);
    Focus::onPress(send, Focus::Press::acts, &QPushButton::clicked, this, [model = QPointer<AppModel>(&m_model)] {
        // Each press sends; the send is the model's and sets its status line however the window fares.
        if (model)
            startForUser(*model, model->sendDailyReport(Clock::now()));
    });
    auto *holder = new QWidget;
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(send);
    line->addStretch(1);
    rows->addWidget(holder);
}

void SettingsView::commitReportServer()
{
    const QString typed = m_reportServer->text().trimmed();
    m_reportServer->setModified(false);
    // Leaving the field as it was, empty included, is no new address.
    if (typed == m_settings.reportServer().value_or(QString()))
        m_reportServerRefused = false;
    else
        m_reportServerRefused = !m_settings.setReportServer(typed);
    // A refused address stays in the field to be put right; the stored one is kept.
    showReportServerNote();
}

void SettingsView::showReportServerNote()
{
    const bool hasServer = m_settings.reportServer().has_value();
    m_reportServerNote->setVisible(m_reportServerRefused || !hasServer);
    m_reportServerNote->setText(m_reportServerRefused ? Settings::reportServerRefusal() : reportServerNeeded());
}

// Section 4 ---------------------------------------------------------------

void SettingsView::buildSync()
{
    const SyncStatus &cloud = m_model.syncStatus();
    const QString folder = m_settings.cloudFolder();
    // Without a folder there is nothing to sync through, so the switch waits for one.
    m_syncSwitch->setEnabled(cloud.available() && !folder.isEmpty());
    m_syncSwitch->setCheckedQuietly(cloud.available() && !folder.isEmpty() && cloud.enabled());
    Focus::keepThrough(m_syncRows, [this] { buildSyncRows(); }, Focus::Kept::alike);
}

void SettingsView::buildSyncRows()
{
    const SyncStatus &cloud = m_model.syncStatus();
    const QString folder = m_settings.cloudFolder();
    QLayout *rows = m_syncRows->layout();
    clearLayout(rows);

    auto *folderRow = new QWidget;
    auto *line = new QHBoxLayout(folderRow);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(text(QStringLiteral("Folder"), TextStyle::body, Theme::ink, TextFit::line));
    line->addStretch(1);
    TextBlock *shown = folder.isEmpty() ? value(QStringLiteral("A folder is needed to sync."), Theme::amber,
                                                QStringLiteral("folder"))
                                        : value(folder, Theme::muted, QStringLiteral("folder"));
    // A long path gives way (its whole text in the tooltip); the sentence asking for one does not.
    if (!folder.isEmpty())
        shown->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    line->addWidget(shown, folder.isEmpty() ? 0 : 1);
    auto *choose = new QPushButton(QStringLiteral("Choose\u2026"));
    choose->setObjectName(QStringLiteral("chooseFolder"));
    choose->setAccessibleName(QStringLiteral("Choose a sync folder"));
    Focus::onPress(choose, Focus::Press::shows, &QPushButton::clicked, this, &SettingsView::chooseFolder);
    line->addWidget(choose);
    rows->addWidget(folderRow);

    if (cloud.available() && !folder.isEmpty() && cloud.enabled()) {
        // The status may be a failure sentence to act on: it wraps beside its label rather than
        // being cut.
        auto *statusRow = new QWidget;
        auto *statusLine = new QHBoxLayout(statusRow);
        statusLine->setContentsMargins(0, 0, 0, 0);
        statusLine->setSpacing(12);
        statusLine->addWidget(text(QStringLiteral("Status"), TextStyle::body, Theme::ink, TextFit::line), 0, Qt::AlignTop);
        auto *status = text(cloud.text(), TextStyle::body, Theme::muted, TextFit::wrapped);
        status->setObjectName(QStringLiteral("syncStatus"));
        status->setAlignment(Qt::AlignRight | Qt::AlignTop);
        status->setWordsMayBreak(true);
        statusLine->addWidget(status, 1);
        rows->addWidget(statusRow);
    }
}

void SettingsView::chooseFolder()
{
    if (!m_chooseFolder)
        return;
    // The dialog may answer after this window has gone; the choice is the model's all the same.
    m_chooseFolder(this, m_settings.cloudFolder(), [model = QPointer<AppModel>(&m_model)](const QString &folder) {
        if (model && !folder.isEmpty())
            model->setCloudFolder(folder);
    });
}

// Section 5 ---------------------------------------------------------------

void SettingsView::buildGeneral(QVBoxLayout *stack)
{
    m_webSearch = addSwitch(stack, QStringLiteral("Let models search the web"));
    m_webSearch->setCheckedQuietly(m_settings.webSearch());
    Focus::onPress(m_webSearch, Focus::Press::acts, &QAbstractButton::toggled, this, [this](bool on) { m_settings.setWebSearch(on); });

    m_openAtLogin = addSwitch(stack, QStringLiteral("Open at login"));
    m_openAtLogin->setCheckedQuietly(m_model.openAtLogin());
    Focus::onPress(m_openAtLogin, Focus::Press::acts, &QAbstractButton::toggled, this, [this](bool on) {
        m_model.setOpenAtLogin(on);
        // A change the desktop refused leaves the switch as the autostart folder says.
        m_openAtLogin->setCheckedQuietly(m_model.openAtLogin());
    });

    const std::optional<QString> reason = m_model.onDeviceUnavailableReason();
    stack->addWidget(row(QStringLiteral("Sentiment"),
                         value(reason.value_or(QStringLiteral("Read on this computer with the on-device model")),
                               Theme::muted, QStringLiteral("sentiment"))));
}

} // namespace corvane
