#pragma once

// The new-brand sheet's pages before the editor: the website, a connection when there is none,
// and the research under way. Each says back what the user did; the sheet decides what follows.

#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QLineEdit;
class QPushButton;

namespace corvane {

class KeyField;
class StyledTextLabel;
class TextBlock;

// The scaffold of each page: the sheet's fixed size on the window background, the mark above the
// page's content, and a row of actions at its foot.
class NewBrandPage : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize pageSize{560, 640};

protected:
    explicit NewBrandPage(QWidget *parent);
    // Lays out the parts; called once, by the constructor of each page.
    void compose(QWidget *content, QWidget *actions);
    // Return and Enter on the page run `action`, but for a focused button, which they press.
    void onReturn(std::function<void()> action);
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_onReturn;
};

// The website field, and the ways on: researching it, or setting the brand up by hand.
class NewBrandWebsitePage : public NewBrandPage {
    Q_OBJECT
public:
    explicit NewBrandWebsitePage(QWidget *parent = nullptr);

    // The text exactly as typed.
    QString website() const;
    void setWebsite(const QString &website);
    void setCanSubmit(bool can);
    void focusField();

Q_SIGNALS:
    void edited();
    // Continue, or Return on the page away from its buttons.
    void submitted();
    void byHandPressed();
    void cancelPressed();

private:
    QLineEdit *m_field = nullptr;
    QPushButton *m_continue = nullptr;
};

// Connecting ChatGPT before the research: the browser sign-in, an OpenAI API key behind a
// disclosure, the app's notice, and the ways on. Continue goes on once there is a way to bill or
// a key typed; pressing it hands the key on first.
class NewBrandConnectPage : public NewBrandPage {
    Q_OBJECT
public:
    explicit NewBrandConnectPage(QWidget *parent = nullptr);

    // What changes while the page is up. `canBill`: ChatGPT can be billed already; `noKeyring`: a
    // key typed would last only until the app quits.
    void refresh(const QString &host, bool signingIn, const QString &notice, const QString &openAIKey, bool canBill,
                 bool noKeyring);

Q_SIGNALS:
    void signInPressed();
    // A key typed, once its editing finished.
    void keyCommitted(const QString &key);
    void backPressed();
    void skipPressed();
    // Continue, or Return on the page away from its buttons while it is on; the key typed is
    // handed on before.
    void continuePressed();

private:
    void enableContinue();
    void pressContinue();
    void showNotice(const QString &text);

    TextBlock *m_text = nullptr;
    QPushButton *m_signIn = nullptr;
    StyledTextLabel *m_notice = nullptr;
    QAbstractButton *m_keyToggle = nullptr;
    QWidget *m_keyBox = nullptr;
    KeyField *m_key = nullptr;
    QWidget *m_keyring = nullptr;
    QPushButton *m_continue = nullptr;
    bool m_canBill = false;
};

// The research of the site under way, who does it, and the way back.
class NewBrandResearchingPage : public NewBrandPage {
    Q_OBJECT
public:
    explicit NewBrandResearchingPage(QWidget *parent = nullptr);

    // `onPlan`: the research runs on the ChatGPT plan, whose usage can be managed.
    void refresh(const QString &host, const QString &text, bool onPlan);

Q_SIGNALS:
    void manageUsagePressed();
    void cancelPressed();

private:
    TextBlock *m_title = nullptr;
    TextBlock *m_text = nullptr;
    QWidget *m_planRow = nullptr;
};

} // namespace corvane
