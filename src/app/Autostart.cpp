/*
 * Writes, reads and removes the XDG autostart desktop entry in one folder. setEnabled builds the
 * entry text with desktopEntry, which quotes the program path through execArgument, then replaces
 * the file in one step with QSaveFile. isEnabled reads the file back and looks up two keys of its
 * [Desktop Entry] group through entryValue. Only the folder and program paths are kept, so every
 * call reads the disk again.
 */
#include "Autostart.h"

#include "base/AppError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace corvane {

namespace {

// The program as one quoted argument of an Exec key: inside double quotes a
// backslash, double quote, back quote and dollar sign take a backslash; then
// the value is a string of the format, whose own escape doubles each
// backslash; and a percent sign is doubled because Exec reads it as a field code.
QString execArgument(const QString &program)
{
    // Control characters are refused before any quoting, since a line break would end the Exec
    // line of the line-based entry.
    for (const QChar c : program) {
        if (c.category() == QChar::Other_Control)
            throw AppError(QStringLiteral("The program's path can't be written into an autostart entry."));
    }
    QString quoted;
    for (const QChar c : program) {
        // The path /opt/a"b becomes /opt/a\"b here; the next step doubles that backslash, giving
        // "/opt/a\\"b" in the entry.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // This runs after the first pass, so the backslashes that pass added are doubled too.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

// The value of `key` in the [Desktop Entry] group, or "" when absent.
QString entryValue(const QString &text, const QString &key)
{
    // Each group header resets inEntry, so keys in any group other than [Desktop Entry] are
    // ignored.
    bool inEntry = false;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inEntry || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // eq > 0 skips lines with nothing before the equals sign, and the first matching line
        // wins.
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

} // namespace

QString Autostart::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart"));
}

Autostart::Autostart(QString folder, QString program)
    : m_folder(std::move(folder))
    , m_program(std::move(program))
{
}

QString Autostart::entryPath() const
{
    return QDir(m_folder).filePath(entryName);
}

bool Autostart::isEnabled() const
{
    QFile file(entryPath());
    // A missing or unreadable entry counts as disabled.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    // Absent keys give empty strings, so only Hidden=true or X-GNOME-Autostart-enabled=false turn
    // the entry off.
    return entryValue(text, QStringLiteral("Hidden")) != QStringLiteral("true")
        && entryValue(text, QStringLiteral("X-GNOME-Autostart-enabled")) != QStringLiteral("false");
}

void Autostart::setEnabled(bool enabled) const
{
    const QString path = entryPath();
    if (!enabled) {
        QFile file(path);
        // Removing an entry that is already gone is not an error.
        if (file.exists() && !file.remove())
            throw AppError(QStringLiteral("The autostart entry %1 couldn't be removed (%2).")
                               .arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    const QString program = m_program.isEmpty() ? QCoreApplication::applicationFilePath() : m_program;
    const QByteArray bytes = desktopEntry(program).toUtf8();
    // The folder must exist before QSaveFile can write its temporary file there.
    if (!QDir().mkpath(m_folder))
        throw AppError(QStringLiteral("The autostart folder %1 couldn't be created.")
                           .arg(QDir::toNativeSeparators(m_folder)));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        // The reason is read before cancelWriting, so the message names the step that failed.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw AppError(QStringLiteral("The autostart entry %1 couldn't be written (%2).")
                           .arg(QDir::toNativeSeparators(path), reason));
    }
}

QString Autostart::desktopEntry(const QString &program)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Corvane\n"
                          "Comment=Forecasts how visible your brand is in AI assistants' answers\n"
                          "Exec=%1\n"
                          "Icon=corvane\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execArgument(program));
}

} // namespace corvane
