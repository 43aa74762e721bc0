/*
 * Moves a file aside under a name stamped with the UTC second, adding a counter when that name is
 * taken.
 */
#include "SetAside.h"

#include "Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvane {

std::optional<QString> setAside(const QString &path)
{
    const QString stamp = Clock::now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString aside = path + QStringLiteral(".unreadable-") + stamp;
    // Counting starts at 2, so another file set aside within the same second gets "-2".
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".unreadable-") + stamp + u'-' + QString::number(n);
    if (!QFile::rename(path, aside))
        return std::nullopt;
    return QDir::toNativeSeparators(QFileInfo(aside).absoluteFilePath());
}

} // namespace corvane
