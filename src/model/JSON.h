#pragma once

// A generic JSON value, for replies whose shape is open or only partly known.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <initializer_list>
#include <optional>
#include <utility>

class QJsonValue;

namespace corvane {

class JSON {
public:
    enum class Kind { Bool, Number, String, Array, Object, Null };
    using Array = QList<JSON>;
    using Object = QMap<QString, JSON>;

    JSON() = default; // null
    JSON(std::nullptr_t) {}
    JSON(bool b) : m_kind(Kind::Bool), m_bool(b) {}
    JSON(int n) : m_kind(Kind::Number), m_number(n) {}
    JSON(qint64 n) : m_kind(Kind::Number), m_number(double(n)) {}
    JSON(const char *s) : m_kind(Kind::String), m_string(QString::fromUtf8(s)) {}
    // A character is text, never its code as a number.
    JSON(char c) : m_kind(Kind::String), m_string(QString::fromUtf8(&c, 1)) {}
    JSON(char16_t c) : m_kind(Kind::String), m_string(QChar(c)) {}
    JSON(char32_t c) : m_kind(Kind::String), m_string(QString::fromUcs4(&c, 1)) {}
    JSON(const QString &s) : m_kind(Kind::String), m_string(s) {}
    JSON(const Array &a) : m_kind(Kind::Array), m_array(a) {}
    JSON(const Object &o) : m_kind(Kind::Object), m_object(o) {}

    // A fractional number is written by naming the case.
    static JSON number(double x);
    static JSON array(std::initializer_list<JSON> items) { return JSON(Array(items)); }
    // A key given twice keeps the value written last.
    static JSON object(std::initializer_list<std::pair<QString, JSON>> members);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }

    // The payload when the value is of that case.
    std::optional<bool> boolValue() const;
    std::optional<double> numberValue() const;
    std::optional<QString> stringValue() const;
    const Array *arrayValue() const { return m_kind == Kind::Array ? &m_array : nullptr; }
    const Object *objectValue() const { return m_kind == Kind::Object ? &m_object : nullptr; }

    // The value under `key` when this is an object holding it; nothing otherwise
    // (a stored null is a present value).
    std::optional<JSON> operator[](const QString &key) const;
    // The string down a path of object keys; nothing when a step is not an
    // object holding its key, or the value found is not a string.
    std::optional<QString> stringAt(std::initializer_list<QString> path) const;

    QJsonValue toQJsonValue() const;
    static JSON fromQJsonValue(const QJsonValue &value);

    // One single JSON value as compact text; top-level scalars too.
    QByteArray encode() const;
    // Throws DecodingError when the text is not exactly one JSON value.
    static JSON decode(const QByteArray &text);

    friend bool operator==(const JSON &a, const JSON &b);

private:
    Kind m_kind = Kind::Null;
    bool m_bool = false;
    double m_number = 0;
    QString m_string;
    Array m_array;
    Object m_object;
};

} // namespace corvane
