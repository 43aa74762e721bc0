/*
 * Holds the two file-choosing hooks as replaceable static functions, initialised to the desktop
 * dialogs defined here. `reset` restores these defaults after anything has swapped them.
 */
#include "FileChooser.h"

#include "EarlierDataPanel.h"

#include <QDir>
#include <QFileDialog>

namespace corvane {

namespace {

QString panelSaveFile(QWidget *parent, const QString &suggestedName)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Export Answers"), QDir::home().filePath(suggestedName),
                                        QStringLiteral("Comma-separated values (*.csv)"));
}

QString panelOpenEarlierData(QWidget *parent)
{
    EarlierDataPanel panel(parent);
    // exec blocks until the panel closes; the result is whatever the panel recorded as chosen.
    panel.exec();
    return panel.chosen();
}

} // namespace

FileChooser::SaveFile FileChooser::saveFile = panelSaveFile;
FileChooser::OpenEarlierData FileChooser::openEarlierData = panelOpenEarlierData;

void FileChooser::reset()
{
    saveFile = panelSaveFile;
    openEarlierData = panelOpenEarlierData;
}

} // namespace corvane
