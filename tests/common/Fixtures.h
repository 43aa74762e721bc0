#pragma once

// Builders of the records tests are made of: a tracked brand, its prompts, the
// answers a check got and the check itself. Each sets what it is given and
// leaves the rest as a new record has it; a test adds what it is about.

#include "model/Project.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace corvane::testing {

// A brand tracked under its own name.
inline Project brand(const QString &name, const QStringList &competitors = {}, const QStringList &aliases = {})
{
    Project p;
    p.name = p.brand = name;
    p.competitors = competitors;
    p.aliases = aliases;
    return p;
}

// Acme against Zoho, Pipedrive and Salesforce.
inline Project acme()
{
    return brand(QStringLiteral("Acme"),
                 {QStringLiteral("Zoho"), QStringLiteral("Pipedrive"), QStringLiteral("Salesforce")});
}

// HubSpot, also called "HubSpot CRM", against Salesforce, Pipedrive and Zoho.
inline Project hubSpot()
{
    return brand(QStringLiteral("HubSpot"),
                 {QStringLiteral("Salesforce"), QStringLiteral("Pipedrive"), QStringLiteral("Zoho")},
                 {QStringLiteral("HubSpot CRM")});
}

inline Prompt prompt(const QString &text, bool archived = false, std::optional<QStringList> tags = std::nullopt)
{
    Prompt p;
    p.text = text;
    p.archived = archived;
    p.tags = std::move(tags);
    return p;
}

// An answer to the prompt `to`, from `model` when one is named.
inline Answer answer(const QUuid &to, const QString &text = QStringLiteral("an answer"),
                     const std::optional<QString> &model = std::nullopt)
{
    Answer a;
    a.promptID = to;
    a.text = text;
    a.model = model;
    return a;
}

inline Answer answer(const Prompt &to, const QString &text = QStringLiteral("an answer"),
                     const std::optional<QString> &model = std::nullopt)
{
    return answer(to.id, text, model);
}

// `count` answers to `to`, all alike.
inline QList<Answer> answers(const Prompt &to, int count, const QString &text,
                             const std::optional<QString> &model = std::nullopt)
{
    QList<Answer> out;
    for (int i = 0; i < count; ++i)
        out << answer(to, text, model);
    return out;
}

// `total` answers to `to`: the first `named` name Acme ("Acme."), the others say `otherwise`.
inline QList<Answer> namingAcme(const Prompt &to, int named, int total,
                                const std::optional<QString> &model = std::nullopt,
                                const QString &otherwise = QStringLiteral("No idea."))
{
    return answers(to, named, QStringLiteral("Acme."), model) + answers(to, total - named, otherwise, model);
}

// A check through the ChatGPT plan (or `host`) at `at`.
inline Run run(const QDateTime &at, QList<Answer> answers, const QString &host = QStringLiteral("chatgpt"))
{
    Run r;
    r.at = at;
    r.host = host;
    r.mode = QStringLiteral("plan");
    r.answers = std::move(answers);
    return r;
}

} // namespace corvane::testing
