#pragma once

#include <QWidget>

namespace corvane {

class AppModel;

// What the main window shows until its real content and the introduction
// exist: the mark, the app's name, the selected brand with its tab, and the
// model's notice. Drawn at paint time, so it follows the appearance.
class MainPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit MainPlaceholder(AppModel &model, QWidget *parent = nullptr);

    // The line under the name: "<brand> · <tab>", or that there are no brands yet.
    QString selectionLine() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    AppModel &m_model;
};

} // namespace corvane
