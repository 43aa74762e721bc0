#pragma once

// Settings and small state: a JSON object in a file of its own, written
// atomically after every change, or later by whoever stages changes and
// writes a snapshot (the app's settings do, off the GUI thread). A Boolean
// stays apart from text, and the typed reads give nothing for a value of
// another type, so callers apply their fallback.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace corvane {

struct DefaultsFile;

class Defaults {
public:
    // A store over `filePath`; a missing file, or anything but a regular
    // file, reads as empty. A file that exists but does not read (it can't be
    // opened, or it isn't a JSON object) is moved aside and never written over.
    explicit Defaults(QString filePath);
    // What becomes of a file that exists but does not read: moved aside (the
    // app's settings), or left where it is for the app to set aside and tell
    // of at its next start (a headless mode, which fails on it instead).
    // Settings that leave it refuse every write, so nothing writes over it.
    enum class Unreadable { setAside, leaveInPlace };
    Defaults(QString filePath, Unreadable unreadable);

    // The user's own settings file in the app's config folder.
    static QString standardPath();
    static Defaults &standard();
    // A named suite beside the standard file ("<name>.json").
    static QString suitePath(const QString &name);

    const QString &filePath() const { return m_path; }
    // Why the settings file could not be read and where it was kept, or empty.
    const QString &loadProblem() const { return m_loadProblem; }
    // Where the settings file that did not read was kept, or empty when none was moved aside.
    const QString &keptAs() const { return m_keptAs; }

    bool contains(const QString &key) const { return m_values.contains(key); }
    // The stored value as it is: bool, qint64, double, QString, QStringList,
    // QByteArray, or an invalid QVariant when absent.
    QVariant object(const QString &key) const;

    std::optional<bool> boolValue(const QString &key) const;
    std::optional<qint64> integer(const QString &key) const;
    std::optional<QString> string(const QString &key) const;
    std::optional<QStringList> stringList(const QString &key) const;
    std::optional<QByteArray> data(const QString &key) const;

    bool boolValue(const QString &key, bool fallback) const { return boolValue(key).value_or(fallback); }
    qint64 integer(const QString &key, qint64 fallback) const { return integer(key).value_or(fallback); }
    QString string(const QString &key, const QString &fallback) const { return string(key).value_or(fallback); }

    // When a change reaches the file: at once, or with the next save or
    // snapshot written.
    enum class Save { now, later };

    // Each write saves the file at once unless told `later`. A failed save
    // throws AppError and keeps the value in memory, so the next successful
    // save stores it.
    void setBool(const QString &key, bool value, Save save = Save::now);
    void setInteger(const QString &key, qint64 value, Save save = Save::now);
    void setString(const QString &key, const QString &value, Save save = Save::now);
    void setStringList(const QString &key, const QStringList &value, Save save = Save::now);
    void setData(const QString &key, const QByteArray &value, Save save = Save::now);
    void remove(const QString &key, Save save = Save::now);
    // Forgets every value of this store (a suite's whole domain); throws
    // AppError when the file stays.
    void clear();

    // Reads the file again, taking changes written by another process.
    void reload();

    // Counts the changes of the values in memory; a write that changes
    // nothing leaves it as it is.
    quint64 generation() const { return m_generation; }

    // The whole file as it stands now, to be written by write(), on any thread.
    struct Snapshot {
        QString path;
        QByteArray bytes;
        quint64 generation = 0;
        std::shared_ptr<DefaultsFile> file;
    };
    // Throws AppError while an unreadable file is in the way.
    Snapshot snapshot();
    // Writes the snapshot atomically unless a newer one of the same store was
    // written already (saves and snapshot writes may overtake each other), so
    // the file never goes back to older values. Throws AppError when the
    // write fails.
    static void write(const Snapshot &snapshot);

private:
    void set(const QString &key, const QJsonValue &value, Save save = Save::now);
    void save();
    void setAsideUnreadable(const QString &reason);
    // Throws AppError, naming `what` was refused, while an unreadable file
    // stays in the way.
    void keepClearOfUnreadable(const QString &what);

    QString m_path;
    QJsonObject m_values;
    QString m_loadProblem;
    QString m_keptAs;
    // The sentence about the file that did not read.
    QString m_unreadableReason;
    // A settings file that did not read and could not be moved aside, or was
    // left in place: no write may replace it.
    bool m_guardUnreadable = false;
    bool m_leaveUnreadable = false;
    quint64 m_generation = 0;
    // Shared with the snapshots in flight: which generation the file holds.
    std::shared_ptr<DefaultsFile> m_file;
};

} // namespace corvane
