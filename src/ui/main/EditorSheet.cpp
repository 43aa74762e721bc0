#include "EditorSheet.h"

#include "ui/intro/NewBrandSheet.h"
#include "ui/theme/Theme.h"

#include <QLayout>
#include <QVBoxLayout>

namespace corvane {

EditorSheet::EditorSheet(AppModel &model, ProjectEditor::Target target, QWidget *parent)
    : QDialog(parent), m_target(std::move(target))
{
    setObjectName(QStringLiteral("editorSheet"));
    setWindowTitle(m_target.isNew() ? QStringLiteral("New Project") : QStringLiteral("Edit Brand"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    // A window of its own takes no palette from its parent.
    Theme::applyPalette(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_target.isNew()) {
        auto *newBrand = new NewBrandSheet(model, this);
        connect(newBrand, &NewBrandSheet::dismissRequested, this, &QDialog::accept);
        // The sheet takes the size of each page, the smaller ones too: a window only grows by itself.
        connect(newBrand, &NewBrandSheet::stepChanged, this, [this, newBrand] {
            if (QLayout *own = newBrand->layout())
                own->activate();
            this->layout()->activate();
            adjustSize();
        });
        m_content = newBrand;
    } else {
        auto *editor = new ProjectEditor(model, m_target, std::nullopt, QString(), QString(), this);
        connect(editor, &ProjectEditor::dismissRequested, this, &QDialog::accept);
        m_content = editor;
    }
    layout->addWidget(m_content);
}

} // namespace corvane
