#pragma once

// Small projects for the screen tests: Acme among project boards (see
// common/Fixtures.h), checked on a fixed morning.

#include "common/Fixtures.h"

#include <QDateTime>

namespace corvane::testing {

inline const QDateTime day0(QDate(2026, 5, 14), QTime(9, 5));

// `named` answers to the prompt naming the brand out of `total`.
inline QList<Answer> shareAnswers(const QUuid &promptID, int named, int total)
{
    QList<Answer> out;
    for (int i = 0; i < total; ++i)
        out.append(answer(promptID, i < named ? QStringLiteral("Try Acme.") : QStringLiteral("No idea.")));
    return out;
}

} // namespace corvane::testing
