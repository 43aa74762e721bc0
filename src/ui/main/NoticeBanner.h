#pragma once

#include "ui/theme/RoundedPanel.h"

class QLabel;
class QPushButton;

namespace corvane {

class AppModel;

// The app's one line of feedback (AppModel::notice) as a banner: a fog pictogram, the notice as
// selectable plain text, "Manage usage" when the notice points at the plan's usage settings, and
// Dismiss, which clears the notice. It hides itself while there is no notice.
class NoticeBanner : public RoundedPanel {
    Q_OBJECT
public:
    explicit NoticeBanner(AppModel &model, QWidget *parent = nullptr);

    // The text shown; empty while hidden.
    QString text() const;
    // Whether the notice names the plan's usage settings, so the banner offers "Manage usage".
    static bool offersManageUsage(const QString &notice);

private:
    void follow();

    AppModel &m_model;
    QLabel *m_text;
    QPushButton *m_manageUsage;
};

} // namespace corvane
