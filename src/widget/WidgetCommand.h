#pragma once

#include "ui/glance/ForecastWidgetView.h"
#include "widget/ForecastProvider.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace corvane {

// What the command line asks of the widget program: show the widget (in a size, perhaps with the
// sample forecast), or draw one size into an image file and end.
struct WidgetCommand {
    std::optional<WidgetFamily> family; // absent: the remembered size
    bool preview = false;               // the sample forecast instead of the file's
    std::optional<QString> snapshotFile; // another snapshot file than the shared one
    std::optional<QString> renderFile;   // draw into this PNG file and end
    bool dark = false;                   // draw the dark appearance
    bool help = false;                   // print the usage and end

    // The command of the program's arguments (the program's name first), or the error to show.
    static std::variant<WidgetCommand, QString> parse(const QStringList &arguments);
    // The usage text.
    static QString usage();

    // The reader of the snapshot file the command names, else of the shared one.
    ForecastProvider provider() const;
    // The forecast the command shows, read now.
    WidgetSnapshot snapshot() const;
    // Draws the widget into renderFile; an error text when the file cannot be written.
    std::optional<QString> render() const;
};

} // namespace corvane
