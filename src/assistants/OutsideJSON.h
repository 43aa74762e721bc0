#pragma once

// JSON that comes from outside the app (a service's reply, a model's answer)
// made into our own values. A "\u" escape can carry half of a UTF-16 surrogate
// pair on its own; such a lone surrogate becomes U+FFFD, so that patterns and
// comparisons on the text behave as they do on any other text.

#include "model/JSON.h"

#include <QByteArray>
#include <QString>

namespace corvane {

// JSON::decode, then every string and key without lone surrogates. Throws the
// decoder's DecodingError.
JSON decodeOutsideJSON(const QByteArray &text);

// The value with every string and object key without lone surrogates.
JSON withoutLoneSurrogates(const JSON &value);
// The text with every lone UTF-16 surrogate replaced by U+FFFD.
QString withoutLoneSurrogates(QString text);

} // namespace corvane
