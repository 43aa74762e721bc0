#pragma once

#include "ui/theme/RoundedPanel.h"

#include <QPointer>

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

    // Where the keyboard goes when the banner hides while it has it and the band it stands in
    // holds no other control; without one, it stays in that band or goes where Qt passes it.
    void setFocusFallback(QWidget *fallback) { m_focusFallback = fallback; }

private:
    void follow();

    AppModel &m_model;
    QLabel *m_text;
    QPushButton *m_manageUsage;
    QPointer<QWidget> m_focusFallback;
};

} // namespace corvane
