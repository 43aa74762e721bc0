#pragma once

// The strict reader of the stored records' JSON, shared by every file format
// of ours that JSON carries.

#include "base/AppError.h"
#include "base/Text.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <cmath>
#include <limits>
#include <optional>

namespace corvane {

// Reads one object strictly, keeping the path of the value for the error text:
// a missing or null required member, a value of the wrong type or a date or
// identifier that does not read throws DecodingError naming the path. Unknown
// members are ignored; a null optional member reads as absent.
class JsonReader {
public:
    // Whole numbers up to this magnitude fit a qint64.
    static constexpr double largestInteger = 9.2e18;

    JsonReader(const QJsonValue &value, QString path) : m_path(std::move(path))
    {
        if (!value.isObject())
            fail(m_path, QStringLiteral("is not an object"));
        m_object = value.toObject();
    }

    [[noreturn]] static void fail(const QString &path, const QString &what)
    {
        throw DecodingError(QStringLiteral("The value at %1 %2.").arg(path, what));
    }

    // The document, or DecodingError with the parser's reason.
    static QJsonDocument parse(const QByteArray &json)
    {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
        if (error.error != QJsonParseError::NoError)
            throw DecodingError(QStringLiteral("The data is not valid JSON (%1 at byte %2).")
                                    .arg(error.errorString())
                                    .arg(error.offset));
        return doc;
    }
    // The reader of a document that must be one object.
    static JsonReader document(const QByteArray &json, const QString &path)
    {
        const QJsonDocument doc = parse(json);
        return JsonReader(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(), path);
    }

    QString where(const QString &key) const { return m_path + u'.' + key; }

    QJsonValue required(const QString &key) const
    {
        const auto it = m_object.constFind(key);
        if (it == m_object.constEnd())
            fail(m_path, QStringLiteral("has no \"%1\"").arg(key));
        if (it->isNull())
            fail(where(key), QStringLiteral("is null"));
        return *it;
    }

    std::optional<QJsonValue> optional(const QString &key) const
    {
        const auto it = m_object.constFind(key);
        if (it == m_object.constEnd() || it->isNull())
            return std::nullopt;
        return *it;
    }

    static QString string(const QJsonValue &v, const QString &path)
    {
        if (!v.isString())
            fail(path, QStringLiteral("is not a string"));
        return v.toString();
    }
    static bool boolean(const QJsonValue &v, const QString &path)
    {
        if (!v.isBool())
            fail(path, QStringLiteral("is not true or false"));
        return v.toBool();
    }
    static qint64 integer(const QJsonValue &v, const QString &path)
    {
        const double d = v.toDouble();
        if (!v.isDouble() || !std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > largestInteger)
            fail(path, QStringLiteral("is not a whole number"));
        return v.toInteger(qint64(d));
    }
    // A whole number that an int holds.
    static int int32(const QJsonValue &v, const QString &path)
    {
        const qint64 n = integer(v, path);
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            fail(path, QStringLiteral("is out of range"));
        return int(n);
    }
    static double number(const QJsonValue &v, const QString &path)
    {
        if (!v.isDouble())
            fail(path, QStringLiteral("is not a number"));
        return v.toDouble();
    }
    static QUuid uuid(const QJsonValue &v, const QString &path)
    {
        const auto id = text::parseUuid(string(v, path));
        if (!id)
            fail(path, QStringLiteral("is not an identifier"));
        return *id;
    }
    static QDateTime date(const QJsonValue &v, const QString &path)
    {
        const auto d = text::parseDate(string(v, path));
        if (!d)
            fail(path, QStringLiteral("is not a date with a time and a zone"));
        return *d;
    }
    static QJsonArray array(const QJsonValue &v, const QString &path)
    {
        if (!v.isArray())
            fail(path, QStringLiteral("is not a list"));
        return v.toArray();
    }
    // How one value at a path is read.
    template <typename T> using Read = T (*)(const QJsonValue &, const QString &);

    template <typename T> static QList<T> list(const QJsonValue &v, const QString &path, Read<T> read)
    {
        const QJsonArray a = array(v, path);
        QList<T> out;
        out.reserve(a.size());
        for (qsizetype i = 0; i < a.size(); ++i)
            out.append(read(a[i], QStringLiteral("%1[%2]").arg(path).arg(i)));
        return out;
    }
    static QStringList stringList(const QJsonValue &v, const QString &path)
    {
        return list(v, path, string);
    }

    QString string(const QString &key) const { return string(required(key), where(key)); }
    int int32(const QString &key) const { return int32(required(key), where(key)); }
    bool boolean(const QString &key) const { return boolean(required(key), where(key)); }
    QUuid uuid(const QString &key) const { return uuid(required(key), where(key)); }
    QDateTime date(const QString &key) const { return date(required(key), where(key)); }
    QStringList stringList(const QString &key) const { return stringList(required(key), where(key)); }

    template <typename T> QList<T> list(const QString &key, Read<T> read) const
    {
        return list<T>(required(key), where(key), read);
    }

    // The value at `key` read by `read`, or nothing when it is absent or null.
    template <typename T> std::optional<T> opt(const QString &key, Read<T> read) const
    {
        const auto v = optional(key);
        return v ? std::optional(read(*v, where(key))) : std::nullopt;
    }
    std::optional<QString> optString(const QString &key) const { return opt(key, string); }
    std::optional<QStringList> optStringList(const QString &key) const { return opt(key, stringList); }
    std::optional<qint64> optInteger(const QString &key) const { return opt(key, integer); }
    std::optional<QDateTime> optDate(const QString &key) const { return opt(key, date); }

private:
    QJsonObject m_object;
    QString m_path;
};

} // namespace corvane
