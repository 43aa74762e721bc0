/*
 * Keeps one settings file as a JSON object in memory. reload reads the file, the typed getters
 * read the in-memory object, and each setter changes it and counts up m_generation, then saves at
 * once or leaves the save to a later call. A file that exists but won't read is either moved aside
 * through setAside or guarded, so that no write goes over it. A save is split into snapshot, which
 * applies that guard and captures the bytes, and write, which any thread may call; the shared
 * DefaultsFile makes writes take turns and drops a snapshot older than the last one written.
 */
#include "Defaults.h"

#include "base/AppError.h"
#include "SetAside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>
#include <cmath>

namespace corvane {

// One settings file's writes, from whichever thread: one at a time, and never
// one older than what the file holds.
struct DefaultsFile {
    // Held for a whole write, so two writes to the same file never interleave, whichever threads
    // make them.
    QMutex mutex;
    // The generation of the last snapshot written. A snapshot of generation 4 that arrives after
    // one of generation 5 is skipped; an equal generation is written again.
    quint64 written = 0;
};

namespace {
// Binary data has no JSON form of its own: it is kept as an object with one
// base64 member, which no other setting uses.
const QString dataMarker = QStringLiteral("$data");

// Whole numbers below this magnitude read as integers; they fit a qint64.
constexpr double integerLimit = 9e18;

// Data counts only as an object whose single member is "$data" holding a string; an object with
// that member and any other member reads as no data.
std::optional<QByteArray> asData(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    if (o.size() != 1 || !o.value(dataMarker).isString())
        return std::nullopt;
    return QByteArray::fromBase64(o.value(dataMarker).toString().toLatin1());
}
} // namespace

Defaults::Defaults(QString filePath) : Defaults(std::move(filePath), Unreadable::setAside) {}

// The file is read at once, and m_file goes into every snapshot, so all of this object's writes
// share one mutex and one written generation.
Defaults::Defaults(QString filePath, Unreadable unreadable)
    : m_path(std::move(filePath))
    , m_leaveUnreadable(unreadable == Unreadable::leaveInPlace)
    , m_file(std::make_shared<DefaultsFile>())
{
    reload();
}

QString Defaults::standardPath()
{
    return suitePath(QStringLiteral("defaults"));
}

QString Defaults::suitePath(const QString &name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Corvane/") + name + QStringLiteral(".json"));
}

Defaults &Defaults::standard()
{
    // Built on the first call, from the path standardPath gives at that moment.
    static Defaults instance(standardPath());
    return instance;
}

void Defaults::reload()
{
    // Every trace of an earlier problem is dropped first, so reloading a file that now reads lifts
    // the guard. The count also goes up when the load ends empty, so a snapshot taken before the
    // reload counts as older.
    m_values = {};
    ++m_generation;
    m_loadProblem.clear();
    m_keptAs.clear();
    m_unreadableReason.clear();
    m_guardUnreadable = false;
    // Only a regular file is opened: a named pipe would hold the reader for
    // ever. A folder in the file's place reads as empty and refuses writes.
    if (!QFileInfo(m_path).isFile())
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        setAsideUnreadable(QStringLiteral("It couldn't be opened (%1).").arg(file.errorString()));
        return;
    }
    // The whole file is read before it is parsed, and a file holding only whitespace is treated as
    // empty and left untouched.
    const QByteArray bytes = file.readAll();
    file.close();
    // An empty file holds nothing that could be lost.
    if (bytes.trimmed().isEmpty())
        return;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        setAsideUnreadable(QStringLiteral("It isn't valid JSON (%1 at character %2).")
                               .arg(error.errorString())
                               .arg(error.offset));
        return;
    }
    if (!doc.isObject()) {
        setAsideUnreadable(QStringLiteral("It doesn't hold a set of settings."));
        return;
    }
    m_values = doc.object();
    // Counted again, so the loaded values have a generation of their own, later than the emptied
    // state above.
    ++m_generation;
}

// A file that exists but does not read would be lost by the first write (the
// sign-in writes one at every start), so it is kept under a new name beside
// the settings file, as an unreadable projects file is.
void Defaults::setAsideUnreadable(const QString &reason)
{
    m_unreadableReason = reason;
    // In leaveInPlace mode no move is tried: the file is only guarded.
    if (m_leaveUnreadable) {
        m_guardUnreadable = true;
        m_loadProblem = QStringLiteral("Your settings file %1 couldn't be read and was left as it is. %2")
                            .arg(QDir::toNativeSeparators(QFileInfo(m_path).absoluteFilePath()), reason);
        return;
    }
    // A name means the move worked, so the path is free and needs no guard.
    if (const std::optional<QString> aside = setAside(m_path)) {
        m_guardUnreadable = false;
        m_keptAs = *aside;
        m_loadProblem = QStringLiteral("Your settings file couldn't be read, so Corvane started from the default "
                                       "settings and kept that file as %1. %2")
                            .arg(*aside, reason);
    } else {
        m_guardUnreadable = true;
        m_loadProblem = QStringLiteral("Your settings file %1 couldn't be read, so Corvane started from the default "
                                       "settings and won't save over it. %2")
                            .arg(QDir::toNativeSeparators(QFileInfo(m_path).absoluteFilePath()), reason);
    }
}

// Called before every save and clear. While guarded, it tries the move once more, so a file that
// couldn't be moved earlier may be moved now; it throws only if the file is still in the way,
// which in leaveInPlace mode is every time.
void Defaults::keepClearOfUnreadable(const QString &what)
{
    if (!m_guardUnreadable)
        return;
    setAsideUnreadable(m_unreadableReason);
    if (m_guardUnreadable && m_leaveUnreadable)
        throw AppError(QStringLiteral("Your settings weren't %1, because the unreadable settings file was left in the "
                                      "way.")
                           .arg(what));
    if (m_guardUnreadable)
        throw AppError(QStringLiteral("Your settings weren't %1, because the unreadable settings file couldn't be "
                                      "moved out of the way.")
                           .arg(what));
}

QVariant Defaults::object(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return {};
    const QJsonValue v = *it;
    if (const auto d = asData(v))
        return *d;
    if (v.isDouble()) {
        const double x = v.toDouble();
        // 3.0 reads as qint64 3; 3.5 stays a double, and so does 1e19, which is past the limit.
        if (std::trunc(x) == x && std::fabs(x) < integerLimit)
            return qint64(x);
        return x;
    }
    // Only an array made wholly of strings becomes a QStringList; a mixed array falls through to
    // toVariant.
    if (const auto list = stringList(key))
        return *list;
    return v.toVariant();
}

std::optional<bool> Defaults::boolValue(const QString &key) const
{
    const QJsonValue v = m_values.value(key);
    return v.isBool() ? std::optional(v.toBool()) : std::nullopt;
}

std::optional<qint64> Defaults::integer(const QString &key) const
{
    // Going through object, a stored 2.0 reads as 2, while 2.5, text or data gives nullopt.
    const QVariant v = object(key);
    return v.typeId() == QMetaType::LongLong ? std::optional(v.toLongLong()) : std::nullopt;
}

std::optional<QString> Defaults::string(const QString &key) const
{
    const QJsonValue v = m_values.value(key);
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

std::optional<QStringList> Defaults::stringList(const QString &key) const
{
    const QJsonValue v = m_values.value(key);
    if (!v.isArray())
        return std::nullopt;
    QStringList out;
    for (const auto &item : v.toArray()) {
        if (!item.isString())
            return std::nullopt;
        out.append(item.toString());
    }
    return out;
}

std::optional<QByteArray> Defaults::data(const QString &key) const
{
    return asData(m_values.value(key));
}

void Defaults::setBool(const QString &key, bool value, Save save) { set(key, value, save); }
void Defaults::setInteger(const QString &key, qint64 value, Save save) { set(key, value, save); }
void Defaults::setString(const QString &key, const QString &value, Save save) { set(key, value, save); }

void Defaults::setStringList(const QString &key, const QStringList &value, Save save)
{
    set(key, QJsonArray::fromStringList(value), save);
}

void Defaults::setData(const QString &key, const QByteArray &value, Save save)
{
    set(key, QJsonObject{{dataMarker, QString::fromLatin1(value.toBase64())}}, save);
}

void Defaults::set(const QString &key, const QJsonValue &value, Save save)
{
    const auto it = m_values.constFind(key);
    // The generation moves only on a real change, but Save::now still writes an unchanged value.
    if (it == m_values.constEnd() || *it != value) {
        m_values.insert(key, value);
        ++m_generation;
    }
    if (save == Save::now)
        this->save();
}

void Defaults::remove(const QString &key, Save save)
{
    // A key that is absent changes nothing and saves nothing.
    if (m_values.contains(key)) {
        m_values.remove(key);
        ++m_generation;
        if (save == Save::now)
            this->save();
    }
}

void Defaults::clear()
{
    // The values are emptied before the guard check, so if that check throws, memory is already
    // clear while the file stays as it was.
    m_values = {};
    ++m_generation;
    keepClearOfUnreadable(QStringLiteral("cleared"));
    QFile file(m_path);
    if (file.exists() && !file.remove())
        throw AppError(QStringLiteral("Couldn't clear your settings (%1).").arg(file.errorString()));
}

void Defaults::save()
{
    write(snapshot());
}

Defaults::Snapshot Defaults::snapshot()
{
    // The guard runs before any bytes are captured, so a blocked save throws here and write never
    // runs.
    keepClearOfUnreadable(QStringLiteral("saved"));
    return Snapshot{m_path, QJsonDocument(m_values).toJson(QJsonDocument::Indented), m_generation, m_file};
}

void Defaults::write(const Snapshot &snapshot)
{
    QMutexLocker lock(&snapshot.file->mutex);
    // Strictly older only: a snapshot of equal generation still writes.
    if (snapshot.generation < snapshot.file->written)
        return;
    if (!QDir().mkpath(QFileInfo(snapshot.path).absolutePath()))
        throw AppError(QStringLiteral("Couldn't create the folder for your settings."));
    // QSaveFile writes to a temporary file and commit replaces the original, so a failed write
    // leaves the old file whole.
    QSaveFile file(snapshot.path);
    if (!file.open(QIODevice::WriteOnly) || file.write(snapshot.bytes) != snapshot.bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Couldn't save your settings (%1).").arg(file.errorString()));
    // Recorded only after the commit has succeeded, so a failed write never holds back a later
    // retry of the same generation.
    snapshot.file->written = snapshot.generation;
}

} // namespace corvane
