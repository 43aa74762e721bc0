/*
 * Decodes JSON from outside the app and replaces every unpaired UTF-16 surrogate with U+FFFD. The
 * replacement reaches strings and object keys, walking arrays and objects recursively, while other
 * values pass through unchanged.
 */
#include "OutsideJSON.h"

namespace corvane {

QString withoutLoneSurrogates(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A high surrogate followed by a low one is a valid pair: both are kept, and the low one
        // is skipped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        // Any other surrogate is lone, for example a low one first or a high one at the end.
        if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

JSON withoutLoneSurrogates(const JSON &value)
{
    switch (value.kind()) {
    case JSON::Kind::String:
        return JSON(withoutLoneSurrogates(*value.stringValue()));
    case JSON::Kind::Array: {
        JSON::Array items;
        items.reserve(value.arrayValue()->size());
        for (const JSON &item : *value.arrayValue())
            items.append(withoutLoneSurrogates(item));
        return JSON(items);
    }
    case JSON::Kind::Object: {
        JSON::Object members;
        const JSON::Object &object = *value.objectValue();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            members.insert(withoutLoneSurrogates(it.key()), withoutLoneSurrogates(it.value()));
        return JSON(members);
    }
    case JSON::Kind::Bool:
    case JSON::Kind::Number:
    case JSON::Kind::Null:
        break;
    }
    return value;
}

JSON decodeOutsideJSON(const QByteArray &text)
{
    return withoutLoneSurrogates(JSON::decode(text));
}

} // namespace corvane
