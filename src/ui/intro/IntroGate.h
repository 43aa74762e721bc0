#pragma once

#include <QPointer>
#include <QWidget>

namespace corvane {

class AppModel;
class IntroFlow;

// Holds the main window's content and lays the first-run introduction over it until the setting
// "introDone" is true. While the introduction is up, the content stays built and live underneath
// but is disabled, so neither the mouse nor the keyboard reaches it; once it ends, the overlay
// fades out and the keyboard waits in the window's quiet place, from where Tab goes into the
// content.
class IntroGate : public QWidget {
    Q_OBJECT
public:
    IntroGate(AppModel &model, QWidget *content, QWidget *parent = nullptr);

    // Whether the introduction covers the content.
    bool introShown() const { return m_shown; }
    // The introduction while it is shown, else null.
    IntroFlow *flow() const;
    QWidget *content() const { return m_content; }

Q_SIGNALS:
    void introShownChanged(bool shown);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showIntro();
    void dismiss();

    AppModel &m_model;
    QWidget *m_content;
    QPointer<IntroFlow> m_flow;
    bool m_shown = false;
};

} // namespace corvane
