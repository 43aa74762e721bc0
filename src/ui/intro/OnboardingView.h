#pragma once

#include <QWidget>

namespace corvane {

class AppModel;

// The sheet's content that adds a brand: its website, a connection if none exists, the research,
// then the project editor with the draft. It asks its host to close it through dismissRequested().
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingView(AppModel &model, QWidget *parent = nullptr);

Q_SIGNALS:
    void dismissRequested();

private:
    AppModel &m_model;
};

} // namespace corvane
