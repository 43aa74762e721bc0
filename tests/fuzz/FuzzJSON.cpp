// The JSON value as web services send it: whatever decodes is one value that
// encodes to text decoding back to an equal value, and top-level arrays and
// objects read exactly as the platform's document reader reads them.

#include "Fuzzing.h"
#include "base/AppError.h"
#include "model/JSON.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>

using namespace corvane;
using namespace corvane::fuzzing;

namespace {

int depth(const JSON &value)
{
    int deepest = 0;
    if (const JSON::Array *array = value.arrayValue()) {
        for (const JSON &item : *array)
            deepest = std::max(deepest, depth(item));
    }
    if (const JSON::Object *object = value.objectValue()) {
        for (const JSON &member : *object)
            deepest = std::max(deepest, depth(member));
    }
    return value.arrayValue() || value.objectValue() ? deepest + 1 : 0;
}

// The document reader's limit; decoding wraps the text in one more array.
constexpr int readerDepthLimit = 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = bytes(data, size);

    std::optional<JSON> value;
    try {
        value = JSON::decode(text);
    } catch (const DecodingError &) {
    }

    // A document of one array or object is one value too, read alike.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error == QJsonParseError::NoError && (document.isArray() || document.isObject())) {
        const JSON fromDocument = JSON::fromQJsonValue(document.isArray() ? QJsonValue(document.array())
                                                                          : QJsonValue(document.object()));
        check(value.has_value() || depth(fromDocument) >= readerDepthLimit, "a JSON document decodes as one value",
              QString::fromUtf8(text));
        check(!value || fromDocument == *value, "a JSON document decodes as the document reader reads it",
              QString::fromUtf8(text));
    }

    if (!value)
        return 0;

    const QByteArray encoded = value->encode();
    std::optional<JSON> again;
    try {
        again = JSON::decode(encoded);
    } catch (const DecodingError &) {
        broken("an encoded value decodes", QString::fromUtf8(encoded));
    }
    check(*again == *value, "a value decodes equal from its encoding",
          QString::fromUtf8(text) + QStringLiteral("\n→ ") + QString::fromUtf8(encoded));
    check(again->encode() == encoded, "encoding a decoded encoding changes nothing", QString::fromUtf8(encoded));
    return 0;
}
