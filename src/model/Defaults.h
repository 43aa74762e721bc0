#pragma once

// Settings and small state: a JSON object in a file of its own, written
// atomically after every change. A Boolean stays apart from text, and the
// typed reads give nothing for a value of another type, so callers apply
// their fallback.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace corvane {

class Defaults {
public:
    // A store over `filePath`; a missing or unreadable file reads as empty.
    explicit Defaults(QString filePath);

    // The user's own settings file in the app's config folder.
    static QString standardPath();
    static Defaults &standard();
    // A named suite beside the standard file ("<name>.json").
    static QString suitePath(const QString &name);

    const QString &filePath() const { return m_path; }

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

    // Each write saves the file at once. A failed save throws AppError and
    // keeps the value in memory, so the next successful save stores it.
    void setBool(const QString &key, bool value);
    void setInteger(const QString &key, qint64 value);
    void setString(const QString &key, const QString &value);
    void setStringList(const QString &key, const QStringList &value);
    void setData(const QString &key, const QByteArray &value);
    void remove(const QString &key);
    // Forgets every value of this store (a suite's whole domain); throws
    // AppError when the file stays.
    void clear();

    // Reads the file again, taking changes written by another process.
    void reload();

private:
    void set(const QString &key, const QJsonValue &value);
    void save() const;

    QString m_path;
    QJsonObject m_values;
};

} // namespace corvane
