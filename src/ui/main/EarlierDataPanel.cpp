/*
 * Sets up Qt's own file dialog to take one existing JSON file and starts it in the given folder or
 * a default. Its accept override also closes the dialog on a folder that holds a projects.json.
 * chosen() then reads the first selected path.
 */
#include "EarlierDataPanel.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace corvane {

namespace {

// Where an earlier Corvane kept its folder, else the home folder.
QString dataFolder()
{
    // The generic data folder may not exist yet, so the home folder is used instead.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QFileInfo(data).isDir() ? data : QDir::homePath();
}

} // namespace

EarlierDataPanel::EarlierDataPanel(QWidget *parent, const QString &folder)
    : QFileDialog(parent, QStringLiteral("Choose the Corvane folder (or projects.json) from an earlier version"),
                  folder.isEmpty() ? dataFolder() : folder)
{
    setObjectName(QStringLiteral("earlierDataPanel"));
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilter(QStringLiteral("JSON (*.json)"));
    setLabelText(QFileDialog::Accept, QStringLiteral("Import"));
}

QString EarlierDataPanel::chosen() const
{
    // value(0) yields an empty string when nothing is selected.
    return result() == QDialog::Accepted ? selectedFiles().value(0) : QString();
}

void EarlierDataPanel::accept()
{
    const QString picked = selectedFiles().value(0);
    // Calling QDialog::accept skips the file dialog's own check, which would open the folder
    // instead of closing.
    if (QFileInfo(picked).isDir() && QFileInfo(QDir(picked).filePath(QStringLiteral("projects.json"))).isFile()) {
        QDialog::accept();
        return;
    }
    // A file is taken, any other folder opens.
    QFileDialog::accept();
}

} // namespace corvane
