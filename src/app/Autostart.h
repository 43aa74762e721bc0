#pragma once

// Opening the app at login: the desktop's XDG autostart entry "corvane.desktop"
// in the user's autostart folder. The entry is the only state; every read
// looks at the folder again.

#include <QString>

namespace corvane {

class Autostart {
public:
    static inline const QString entryName = QStringLiteral("corvane.desktop");

    // ~/.config/autostart, or the autostart folder under XDG_CONFIG_HOME.
    static QString defaultFolder();

    // `program` is the command started at login; empty means this program.
    explicit Autostart(QString folder, QString program = {});

    QString entryPath() const;
    // Whether the desktop will start the app at login: the entry is there and
    // not hidden or switched off.
    bool isEnabled() const;
    // Writes the entry atomically (true) or removes it (false). Throws AppError
    // saying what failed; the folder is then as it was.
    void setEnabled(bool enabled) const;

    // The entry's text for a program, whose path is quoted as the desktop
    // entry format requires. Throws AppError for a path that an entry cannot
    // hold (one with a control character).
    static QString desktopEntry(const QString &program);

private:
    QString m_folder;
    QString m_program;
};

} // namespace corvane
