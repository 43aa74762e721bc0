#pragma once

#include <QWidget>

namespace corvane {

class AppModel;

// Holds the main window's content and lays the first-run introduction over it until the
// introduction is done.
class IntroGate : public QWidget {
    Q_OBJECT
public:
    IntroGate(AppModel &model, QWidget *content, QWidget *parent = nullptr);

    // Whether the introduction covers the content.
    bool introShown() const { return false; }

Q_SIGNALS:
    void introShownChanged(bool shown);

private:
    AppModel &m_model;
    QWidget *m_content;
};

} // namespace corvane
