#include "FileChooser.h"

#include <QDir>
#include <QFileDialog>

namespace corvane {

namespace {

QString panelSaveFile(QWidget *parent, const QString &suggestedName)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Export Answers"), QDir::home().filePath(suggestedName),
                                        QStringLiteral("Comma-separated values (*.csv)"));
}

QString panelOpenFolder(QWidget *parent)
{
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Import Data from Earlier Corvane"), QDir::homePath());
}

} // namespace

FileChooser::SaveFile FileChooser::saveFile = panelSaveFile;
FileChooser::OpenFolder FileChooser::openFolder = panelOpenFolder;

void FileChooser::reset()
{
    saveFile = panelSaveFile;
    openFolder = panelOpenFolder;
}

} // namespace corvane
