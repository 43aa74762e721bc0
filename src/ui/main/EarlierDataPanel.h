#pragma once

#include <QFileDialog>

namespace corvane {

// The panel that asks for an earlier Corvane's data: its folder or the projects.json in it. It
// lists folders and JSON files; choosing a folder that holds a projects.json takes that folder,
// choosing any other folder opens it, and choosing a file takes the file. It is Qt's own panel,
// since the desktop's cannot take a file or a folder in one go.
class EarlierDataPanel : public QFileDialog {
    Q_OBJECT
public:
    // Opens in `folder`, or, when none is given, the folder of the user's application data (the home
    // folder while there is none).
    explicit EarlierDataPanel(QWidget *parent = nullptr, const QString &folder = {});

    // What the user chose, empty unless the panel was accepted.
    QString chosen() const;

    void accept() override;
};

} // namespace corvane
