#pragma once

// Small projects for the screen tests: a brand with two competitors, prompts, runs and answers
// built in a line each.

#include "model/Project.h"

#include <QDateTime>
#include <QStringList>

namespace corvane::testing {

inline const QDateTime day0(QDate(2026, 5, 14), QTime(9, 5));

inline Prompt prompt(const QString &text)
{
    Prompt p;
    p.text = text;
    return p;
}

// "Acme" with the alias "Acme Boards", the competitors "Bolt" and "Crane", and the given prompts.
inline Project acme(const QStringList &prompts = {QStringLiteral("Best boards?")})
{
    Project p;
    p.name = p.brand = QStringLiteral("Acme");
    p.aliases = {QStringLiteral("Acme Boards")};
    p.competitors = {QStringLiteral("Bolt"), QStringLiteral("Crane")};
    for (const QString &text : prompts)
        p.prompts.append(prompt(text));
    return p;
}

// (Overloads rather than an optional argument: GCC 12 warns falsely about an empty optional string.)
inline Answer answer(const QUuid &promptID, const QString &text)
{
    Answer a;
    a.promptID = promptID;
    a.text = text;
    return a;
}

inline Answer answer(const QUuid &promptID, const QString &text, const QString &model)
{
    Answer a = answer(promptID, text);
    a.model = model;
    return a;
}

// `named` answers to the prompt naming the brand out of `total`.
inline QList<Answer> shareAnswers(const QUuid &promptID, int named, int total)
{
    QList<Answer> out;
    for (int i = 0; i < total; ++i)
        out.append(answer(promptID, i < named ? QStringLiteral("Try Acme.") : QStringLiteral("No idea.")));
    return out;
}

inline Run run(const QDateTime &at, QList<Answer> answers, const QString &host = QStringLiteral("chatgpt"))
{
    Run r;
    r.at = at;
    r.host = host;
    r.mode = QStringLiteral("plan");
    r.answers = std::move(answers);
    return r;
}

inline Run run(const QDateTime &at, QList<Answer> answers, const QString &host, const QString &model)
{
    Run r = run(at, std::move(answers), host);
    r.model = model;
    return r;
}

} // namespace corvane::testing
