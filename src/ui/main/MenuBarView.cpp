#include "MenuBarView.h"

#include "app/AppModel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

MenuBarView::MenuBarView(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    // The rows and commands take this place once they exist.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Corvane"), this));
}

} // namespace corvane
