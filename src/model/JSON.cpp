/*
 * Holds a JSON value as one of six kinds (null, bool, number, string, array, object) and moves it
 * through Qt's JSON classes in both directions. encode and decode wrap the value in a one-element
 * array, because the Qt document holds only arrays and objects. Numbers are doubles throughout;
 * integral ones are written without a fraction. Equality compares kinds first, then contents, with
 * objects matched key by key.
 */
#include "JSON.h"

#include "base/AppError.h"
#include "base/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>

namespace corvane {

namespace {
// Integral numbers below this magnitude are written as integers.
constexpr double integerCutOff = 1e15;
} // namespace

JSON JSON::number(double x)
{
    JSON j;
    j.m_kind = Kind::Number;
    j.m_number = x;
    return j;
}

JSON JSON::object(std::initializer_list<std::pair<QString, JSON>> members)
{
    Object o;
    for (const auto &[key, value] : members)
        o.insert(key, value);
    return JSON(o);
}

std::optional<bool> JSON::boolValue() const
{
    return m_kind == Kind::Bool ? std::optional(m_bool) : std::nullopt;
}

std::optional<double> JSON::numberValue() const
{
    return m_kind == Kind::Number ? std::optional(m_number) : std::nullopt;
}

std::optional<QString> JSON::stringValue() const
{
    return m_kind == Kind::String ? std::optional(m_string) : std::nullopt;
}

// Returns none both when this value is not an object and when the key is absent; a member that
// holds null gives a Null value, not none.
std::optional<JSON> JSON::operator[](const QString &key) const
{
    if (m_kind != Kind::Object)
        return std::nullopt;
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd())
        return std::nullopt;
    return *it;
}

// Walks the keys in order and gives a string only at the end: with {"a":{"b":"x"}}, path {"a","b"}
// yields "x", while path {"a"} yields none because that value is an object. An empty path yields
// this value's own string.
std::optional<QString> JSON::stringAt(std::initializer_list<QString> path) const
{
    const JSON *value = this;
    for (const QString &key : path) {
        if (value->m_kind != Kind::Object)
            return std::nullopt;
        const auto it = value->m_object.constFind(key);
        if (it == value->m_object.constEnd())
            return std::nullopt;
        value = &*it;
    }
    return value->stringValue();
}

QJsonValue JSON::toQJsonValue() const
{
    switch (m_kind) {
    case Kind::Bool:
        return m_bool;
    case Kind::Number:
        // Integral values below the cut-off are written as integers, so 3.0 reads "3" and -0.0 reads "0".
        if (std::round(m_number) == m_number && std::fabs(m_number) < integerCutOff)
            return QJsonValue(qint64(m_number));
        // Fractional values, and integral ones of magnitude 1e15 or more such as 1e20, stay
        // doubles.
        return m_number;
    case Kind::String:
        return m_string;
    case Kind::Array: {
        QJsonArray a;
        for (const auto &item : m_array)
            a.append(item.toQJsonValue());
        return a;
    }
    case Kind::Object: {
        QJsonObject o;
        for (auto it = m_object.constBegin(); it != m_object.constEnd(); ++it)
            o.insert(it.key(), it.value().toQJsonValue());
        return o;
    }
    // Null, and any kind not listed, falls through to a JSON null.
    case Kind::Null:
        break;
    }
    return QJsonValue(QJsonValue::Null);
}

JSON JSON::fromQJsonValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return JSON(value.toBool());
    // Qt reports every number as Double, so an integer read back becomes a Number holding, say,
    // 3.0, which toQJsonValue writes again as "3".
    case QJsonValue::Double:
        return number(value.toDouble());
    case QJsonValue::String:
        return JSON(value.toString());
    case QJsonValue::Array: {
        Array a;
        const QJsonArray source = value.toArray();
        a.reserve(source.size());
        for (const auto &item : source)
            a.append(fromQJsonValue(item));
        return JSON(a);
    }
    case QJsonValue::Object: {
        Object o;
        const QJsonObject source = value.toObject();
        for (auto it = source.constBegin(); it != source.constEnd(); ++it)
            o.insert(it.key(), fromQJsonValue(it.value()));
        return JSON(o);
    }
    // Undefined is read as null as well.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return JSON();
}

QByteArray JSON::encode() const
{
    // The document type holds only arrays and objects: a scalar goes inside a
    // one-element array whose brackets are then taken off.
    const QByteArray wrapped = QJsonDocument(QJsonArray{toQJsonValue()}).toJson(QJsonDocument::Compact);
    // For true, the wrapped text is "[true]", and taking off the first and last byte leaves
    // "true".
    return wrapped.mid(1, wrapped.size() - 2);
}

JSON JSON::decode(const QByteArray &text)
{
    QJsonParseError error;
    // Wrapping lets a bare scalar parse. The size check rejects empty text, which gives zero
    // elements, and "1,2", which gives two.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "\n]", &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        throw DecodingError(QStringLiteral("The data is not one valid JSON value."));
    return fromQJsonValue(doc.array().at(0));
}

// Values of different kinds never compare equal, so the number 1 and the string "1" differ.
// Numbers use double ==, so 0.0 equals -0.0 and NaN equals nothing.
bool operator==(const JSON &a, const JSON &b)
{
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case JSON::Kind::Bool:
        return a.m_bool == b.m_bool;
    case JSON::Kind::Number:
        return a.m_number == b.m_number;
    case JSON::Kind::String:
        // Strings are compared with text::equal rather than ==.
        return text::equal(a.m_string, b.m_string);
    case JSON::Kind::Array:
        return a.m_array == b.m_array;
    case JSON::Kind::Object: {
        // Equal sizes plus every key of a found in b with an equal value means both hold the same
        // keys, whatever their order.
        if (a.m_object.size() != b.m_object.size())
            return false;
        for (auto it = a.m_object.constBegin(); it != a.m_object.constEnd(); ++it) {
            const auto other = b.m_object.constFind(it.key());
            if (other == b.m_object.constEnd() || !(it.value() == other.value()))
                return false;
        }
        return true;
    }
    case JSON::Kind::Null:
        return true;
    }
    return false;
}

} // namespace corvane
