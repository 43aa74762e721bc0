#pragma once

#include <QDialog>

namespace corvane {

// The one-time sheet saying that checks now use the usage included in the ChatGPT plan, with a
// link to the page where that usage is seen and limited. "Got it" (also Return) and Esc close it;
// its presenter remembers that it was shown.
class PlanWelcome : public QDialog {
    Q_OBJECT
public:
    explicit PlanWelcome(QWidget *parent = nullptr);

    static constexpr int sheetWidth = 420;

signals:
    // "Manage usage": the presenter opens the usage page and says so when it can't.
    void manageUsageRequested();
};

} // namespace corvane
