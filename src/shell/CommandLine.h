#pragma once

// The command line of the app's program: which headless mode, if any, its
// arguments select. Read before the application object exists, so a headless
// mode can choose a platform that needs no display.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

struct CommandLine {
    enum class Mode { selfTest, renderSample, widgetCheck, probeOnDevice, research, renderViews, renderIcon };

    // One row of the flag table.
    struct Flag {
        QString name;
        Mode mode;
        bool takesValue; // the next argument is its value
    };

    // The flags in the order they are tested; the first recognised one selects the mode.
    static const QList<Flag> &flags();
    static inline const QString darkFlag = QStringLiteral("--dark");
    static inline const QString onDeviceFlag = QStringLiteral("--on-device");

    Mode mode = Mode::selfTest;
    QString value; // the flag's value; empty for a flag without one
    bool dark = false;     // "--dark" anywhere: the render modes draw the dark appearance
    bool onDevice = false; // "--on-device" anywhere: research uses the on-device route

    // The mode the whole argument list (the program's path first) selects, or
    // none: the app starts. Arguments are compared whole and case-sensitively.
    // A flag with a value counts at its first occurrence only, and only when an
    // argument follows it, which is its value whatever it looks like.
    static std::optional<CommandLine> select(const QStringList &arguments);

    // The link among the arguments of an ordinary launch ("corvane://…"), the first one.
    static std::optional<QString> link(const QStringList &arguments);
};

} // namespace corvane
