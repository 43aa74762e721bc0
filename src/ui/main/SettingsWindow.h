#pragma once

#include <QWidget>

namespace corvane {

class AppModel;

// The Settings window; Esc and Ctrl+W close it. Its content is a placeholder until the settings
// screen exists.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(AppModel &model, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
};

} // namespace corvane
