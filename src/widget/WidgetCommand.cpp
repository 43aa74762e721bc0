/*
 * Turns the widget program's arguments into a WidgetCommand and carries it out. Options builds the
 * option set for both parse and usage, so the help text and the accepted options cannot drift
 * apart. parse either returns a command or the text of the first error it meets; --help cuts it
 * short. The command then yields a provider, the snapshot to show, or, for --render, a PNG drawn
 * in the chosen appearance.
 */
#include "widget/WidgetCommand.h"

#include "ui/glance/ForecastTile.h"

#include <QCommandLineParser>
#include <QImageWriter>


namespace corvane {

namespace {

// Used by both the --family help and the unknown-size error, so both list the same choices.
const QString familyChoices = QStringLiteral("small, medium or large");

struct Options {
    QCommandLineOption family{QStringLiteral("family"), QStringLiteral("The size of the widget: ") + familyChoices + QLatin1Char('.'),
                              QStringLiteral("size")};
    QCommandLineOption preview{QStringLiteral("preview"), QStringLiteral("Show the sample forecast.")};
    QCommandLineOption snapshot{QStringLiteral("snapshot"), QStringLiteral("Read the forecast from this file."),
                                QStringLiteral("file")};
    QCommandLineOption render{QStringLiteral("render"),
                              QStringLiteral("Draw the widget in this size into the PNG file given after it, then quit."),
                              QStringLiteral("size")};
    QCommandLineOption dark{QStringLiteral("dark"), QStringLiteral("Draw the dark appearance.")};
    // A plain option, so parse only records it in help; printing the usage is left to the caller.
    QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")};

    void addTo(QCommandLineParser &parser) const
    {
        parser.setApplicationDescription(QStringLiteral("How visible your brands are in AI answers, and where the fog is."));
        parser.addOptions({family, preview, snapshot, render, dark, help});
        // Shown as optional in the help; parse requires it only with --render and rejects it
        // otherwise.
        parser.addPositionalArgument(QStringLiteral("file.png"), QStringLiteral("The image file of --render."),
                                     QStringLiteral("[file.png]"));
    }
};

// Fills `error` only when the size is unknown; callers return that text when the result is empty.
std::optional<WidgetFamily> familyArgument(const QString &value, QString &error)
{
    const auto family = parseFamily(value);
    if (!family)
        error = QStringLiteral("There is no widget size \u201C%1\u201D; use %2.").arg(value, familyChoices);
    return family;
}

} // namespace

std::variant<WidgetCommand, QString> WidgetCommand::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    const Options options;
    options.addTo(parser);
    // Unknown options or a missing option value end here with the parser's own message.
    if (!parser.parse(arguments))
        return parser.errorText();
    WidgetCommand command;
    // Help is checked before anything else, so --help with a bad size or a stray argument still
    // gives the usage.
    if (parser.isSet(options.help)) {
        command.help = true;
        return command;
    }
    QString error;
    // The assignment stores the parsed size; an unknown one returns its error before later options
    // are read.
    if (parser.isSet(options.family) && !(command.family = familyArgument(parser.value(options.family), error)))
        return error;
    command.preview = parser.isSet(options.preview);
    command.dark = parser.isSet(options.dark);
    if (parser.isSet(options.snapshot))
        command.snapshotFile = parser.value(options.snapshot);

    const QStringList files = parser.positionalArguments();
    if (parser.isSet(options.render)) {
        // The --render size replaces any --family value: --family small --render large draws
        // large.
        if (!(command.family = familyArgument(parser.value(options.render), error)))
            return error;
        // Exactly one file: none and two both fail with the same message.
        if (files.size() != 1)
            return QStringLiteral("--render takes a size and one PNG file, as in --render medium widget.png.");
        command.renderFile = files.first();
    } else if (!files.isEmpty()) {
        return QStringLiteral("Unexpected argument \u201C%1\u201D.").arg(files.first());
    }
    return command;
}

QString WidgetCommand::usage()
{
    QCommandLineParser parser;
    Options().addTo(parser);
    // Read before the application exists, the parser does not know the program's name.
    return parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("corvane-widget"));
}

ForecastProvider WidgetCommand::provider() const
{
    // Without --snapshot the provider gets its default file, which may be none.
    return snapshotFile ? ForecastProvider(*snapshotFile) : ForecastProvider();
}

WidgetSnapshot WidgetCommand::snapshot() const
{
    return preview ? WidgetSnapshot::sample() : provider().readSnapshot();
}

std::optional<QString> WidgetCommand::render() const
{
    // Set before the tile is built, so its colours resolve in the chosen appearance.
    Theme::setAppearanceOverride(dark ? Appearance::dark : Appearance::light);
    // A render without any size draws medium.
    ForecastTile tile(snapshot(), family.value_or(WidgetFamily::medium), false);
    const QImage image = tile.render(2.0);
    // Expects renderFile to be set, as parse does whenever --render is given.
    QImageWriter writer(*renderFile, "png");
    if (!writer.write(image))
        return QStringLiteral("Couldn't write the image \u201C%1\u201D (%2).").arg(*renderFile, writer.errorString());
    return std::nullopt;
}

} // namespace corvane
