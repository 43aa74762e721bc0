#pragma once

#include "ui/intro/IntroPage.h"

class QAbstractButton;

namespace corvane {

class KeyField;

// Connecting ChatGPT: the browser sign-in, the account it connected, the app's notice, and an
// OpenAI API key behind a disclosure as the other way to check. Its button goes on once there is
// a way to check or a key typed; pressing it hands the key on first.
class ConnectPage : public IntroPage {
    Q_OBJECT
public:
    ConnectPage(const QString &openAIKey, bool showKey, QWidget *parent = nullptr);

    // What changes while the page is up. `email`: the connected account's, empty without one.
    void refresh(bool signingIn, const QString &email, const QString &notice, bool canCheck);
    void setKeyShown(bool shown);

Q_SIGNALS:
    void signInPressed();
    void showKeyToggled(bool show);
    // A key typed, once its editing finished.
    void keyCommitted(const QString &key);

private:
    void enablePrimary();

    KeyField *m_key = nullptr;
    bool m_canCheck = false;
    QAbstractButton *m_signIn = nullptr;
    QWidget *m_connectedLine = nullptr;
    QWidget *m_noticeLine = nullptr;
    QWidget *m_keyField = nullptr;
};

} // namespace corvane
