#include "IntroGate.h"

#include "app/AppModel.h"

#include <QVBoxLayout>

namespace corvane {

IntroGate::IntroGate(AppModel &model, QWidget *content, QWidget *parent)
    : QWidget(parent), m_model(model), m_content(content)
{
    // The introduction's pages take their place over the content once they exist.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

} // namespace corvane
