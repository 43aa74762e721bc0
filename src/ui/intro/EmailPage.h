#pragma once

#include "ui/intro/IntroPage.h"

class QAbstractButton;

namespace corvane {

// The daily e-mail: a switch for the daily report, sent to the connected account's address, and
// a link that asks leave to notify when the number moves. Without a report server no report can go
// out: the switch is off and waits for one, and the page says where to set it, as Settings does.
class EmailPage : public IntroPage {
    Q_OBJECT
public:
    // `email`: the connected account's, empty without one.
    EmailPage(const QString &email, bool dailyEmail, bool hasReportServer, QWidget *parent = nullptr);

    void setDailyEmail(bool on, bool hasReportServer);

    static QString reportServerNeeded()
    {
        return QStringLiteral("The daily report needs a report server: enter its https:// address in Settings.");
    }

Q_SIGNALS:
    void dailyEmailToggled(bool on);
    void notifyPressed();

private:
    QAbstractButton *m_toggle = nullptr;
    TextBlock *m_serverNeeded = nullptr;
};

} // namespace corvane
