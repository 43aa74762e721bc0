#pragma once

#include <QWidget>

class QLabel;

namespace corvane {

class AppModel;

// What the check sheet shows until its real content exists: the brand and
// assistant being checked, how far the check got, and the Stop and Run in
// Background buttons (the latter the default, so Return takes it).
class CheckSheetPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit CheckSheetPlaceholder(AppModel &model, QWidget *parent = nullptr);

private:
    void refresh();

    AppModel &m_model;
    QLabel *m_title;
    QLabel *m_progress;
};

} // namespace corvane
