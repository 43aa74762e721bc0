/*
 * Picks a headless mode by testing a fixed flag table in its own order, so the table decides which
 * flag wins when several are given, not where they stand among the arguments. It also finds the
 * first "corvane:" link after the program path.
 */
#include "CommandLine.h"

namespace corvane {

const QList<CommandLine::Flag> &CommandLine::flags()
{
    // Built once, on the first call. Given "--research x --self-test", "--self-test" wins because
    // it comes first in the table.
    static const QList<Flag> table{
        {QStringLiteral("--self-test"), Mode::selfTest, false},
        {QStringLiteral("--render-sample"), Mode::renderSample, true},
        {QStringLiteral("--widget-check"), Mode::widgetCheck, false},
        {QStringLiteral("--probe-apple"), Mode::probeOnDevice, false},
        {QStringLiteral("--research"), Mode::research, true},
        {QStringLiteral("--render-views"), Mode::renderViews, true},
        {QStringLiteral("--render-icon"), Mode::renderIcon, true},
    };
    return table;
}

std::optional<CommandLine> CommandLine::select(const QStringList &arguments)
{
    for (const Flag &flag : flags()) {
        const qsizetype at = arguments.indexOf(flag.name);
        if (at < 0)
            continue;
        CommandLine line;
        if (flag.takesValue) {
            // Only the first occurrence counts; as the last argument it has no value and is passed over.
            if (at + 1 >= arguments.size())
                continue;
            line.value = arguments.at(at + 1);
        }
        line.mode = flag.mode;
        // These flags are looked for across the whole list, wherever the selecting flag stands.
        line.dark = arguments.contains(darkFlag);
        line.onDevice = arguments.contains(onDeviceFlag);
        return line;
    }
    return std::nullopt;
}

std::optional<QString> CommandLine::link(const QStringList &arguments)
{
    // The program's own path is never a link.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i).startsWith(QStringLiteral("corvane:"), Qt::CaseInsensitive))
            return arguments.at(i);
    }
    return std::nullopt;
}

} // namespace corvane
