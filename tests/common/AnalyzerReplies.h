#pragma once

#include "model/JSON.h"

#include <QStringList>

namespace corvane::testing {

// Generated content of the on-device reading of one answer: its tone toward
// the brand and the brands it names.
inline JSON analyzerReading(const QString &tone, const QStringList &brands)
{
    JSON::Array list;
    for (const QString &b : brands)
        list.append(JSON(b));
    return JSON::object({{QStringLiteral("tone"), JSON(tone)}, {QStringLiteral("brands"), JSON(list)}});
}

} // namespace corvane::testing
