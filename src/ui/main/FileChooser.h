#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace corvane {

// The window's file panels: where the answers' CSV goes, and which earlier data (a folder or its
// projects.json) to import.
// Each is a replaceable function, so tests (and the self-test) choose without a panel; an empty
// result means the user cancelled.
struct FileChooser {
    // Asks where to save, proposing `suggestedName` in the home folder.
    using SaveFile = std::function<QString(QWidget *parent, const QString &suggestedName)>;
    // Asks for a folder or a file to read from.
    using OpenEarlierData = std::function<QString(QWidget *parent)>;

    static SaveFile saveFile;
    static OpenEarlierData openEarlierData;
    // Puts the desktop's panels back.
    static void reset();
};

} // namespace corvane
