/*
 * Provides shared pieces of the cloud layer: error messages defaulted by code, typed reads of
 * record fields, and helpers for private transfer folders and files. privateFolder creates the
 * parents, then the folder with mode 0700, and checks it with lstat before returning it.
 * writePrivateFile stages the bytes in a QSaveFile, so the target changes only on a full commit.
 */
#include "CloudDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {
// Used only when a CloudError is built with an empty message. Other falls through to the generic
// sentence.
QString defaultMessage(CloudError::Code code)
{
    switch (code) {
    case CloudError::Code::UnknownItem:
        return QStringLiteral("That record isn't in the cloud.");
    case CloudError::Code::ChangeTokenExpired:
        return QStringLiteral("The cloud's list of changes has to be read again from the start.");
    case CloudError::Code::ZoneNotFound:
        return QStringLiteral("The cloud has no place for Corvane's projects yet.");
    case CloudError::Code::Other:
        break;
    }
    return QStringLiteral("The cloud couldn't be reached.");
}

// A folder only its owner may enter, read or write.
constexpr mode_t ownerOnly = 0700;

// Gives none both for a missing key and for a key holding another alternative, so a date stored as
// text reads as no date.
template <typename T> std::optional<T> field(const QMap<QString, CloudValue> &fields, const QString &key)
{
    const auto it = fields.constFind(key);
    if (it == fields.constEnd() || !std::holds_alternative<T>(*it))
        return std::nullopt;
    return std::get<T>(*it);
}
} // namespace

CloudError::CloudError(Code code, QString message)
    : m_code(code), m_message(message.isEmpty() ? defaultMessage(code) : std::move(message))
{
}

std::optional<QString> CloudRecord::text(const QString &key) const { return field<QString>(fields, key); }
std::optional<QDateTime> CloudRecord::date(const QString &key) const { return field<QDateTime>(fields, key); }
std::optional<CloudAsset> CloudRecord::asset(const QString &key) const { return field<CloudAsset>(fields, key); }

QString privateFolder(const QString &path)
{
    const AppError failure(QStringLiteral("Couldn't prepare a private folder for cloud transfers."));
    // A relative path is resolved against the current directory before anything is created.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!QDir().mkpath(QFileInfo(absolute).absolutePath()))
        throw failure;
    const QByteArray native = QFile::encodeName(absolute);
    // EEXIST is accepted because an existing entry is checked next; any other mkdir failure
    // throws.
    if (::mkdir(native.constData(), ownerOnly) != 0 && errno != EEXIST)
        throw failure;
    // Never follow a link planted in the folder's place, and never share a
    // folder someone else made.
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        throw failure;
    // Masking with 07777 also compares the setuid, setgid and sticky bits, so a folder at 01700 is
    // reset to exactly 0700.
    if ((st.st_mode & 07777) != ownerOnly && ::chmod(native.constData(), ownerOnly) != 0)
        throw failure;
    return absolute;
}

void writePrivateFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Any failing step throws, a short write included. An uncommitted QSaveFile discards its
    // staged data and leaves the target unchanged.
    if (!file.open(QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Couldn't write a file for cloud transfers."));
}

QString cloudWorkFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("Corvane/cloud"));
}

} // namespace corvane
