#pragma once

#include "ui/intro/IntroPage.h"

class QAbstractButton;

namespace corvane {

// The daily e-mail: a switch for the daily report, sent to the connected account's address, and
// a link that asks leave to notify when the number moves.
class EmailPage : public IntroPage {
    Q_OBJECT
public:
    // `email`: the connected account's, empty without one.
    EmailPage(const QString &email, bool dailyEmail, QWidget *parent = nullptr);

    void setDailyEmail(bool on);

Q_SIGNALS:
    void dailyEmailToggled(bool on);
    void notifyPressed();

private:
    QAbstractButton *m_toggle = nullptr;
};

} // namespace corvane
