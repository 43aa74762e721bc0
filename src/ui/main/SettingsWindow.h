#pragma once

#include <QWidget>

namespace corvane {

class AppModel;
class SettingsView;

// The Settings window: the settings form in a scroll area, 500 points wide and as tall as the
// form up to what the screen allows; Esc and Ctrl+W close it.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(AppModel &model, QWidget *parent = nullptr);

    SettingsView *view() const { return m_view; }

protected:
    void changeEvent(QEvent *event) override;

private:
    SettingsView *m_view;
};

} // namespace corvane
