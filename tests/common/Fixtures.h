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

// The projects' ids, in order.
inline QList<QUuid> ids(const QList<Project> &projects)
{
    QList<QUuid> out;
    for (const Project &p : projects)
        out.append(p.id);
    return out;
}

// A brand tracked under its own name.
inline Project brand(const QString &name, const QStringList &competitors = {}, const QStringList &aliases = {})
{
    Project p;
    p.name = p.brand = name;
    p.competitors = competitors;
    p.aliases = aliases;
    return p;
}

inline Prompt prompt(const QString &text, bool archived = false, std::optional<QStringList> tags = std::nullopt)
{
    Prompt p;
    p.text = text;
    p.archived = archived;
    p.tags = std::move(tags);
    return p;
}

// Whom Acme is tracked against in a family of tests, the other names it goes
// by there, and the prompts it is asked unless a test names its own.
struct Market {
    QStringList competitors;
    QStringList aliases = {};
    QStringList prompts = {};
};

// CRM software: against Zoho, Pipedrive and Salesforce, no other name, no prompts.
inline const Market crm{{QStringLiteral("Zoho"), QStringLiteral("Pipedrive"), QStringLiteral("Salesforce")}, {}, {}};

// Project boards: also "Acme Boards", against Bolt and Crane, asked "Best boards?".
inline const Market boards{{QStringLiteral("Bolt"), QStringLiteral("Crane")},
                           {QStringLiteral("Acme Boards")},
                           {QStringLiteral("Best boards?")}};

// Anvils: against Globex, asked "best anvils".
inline const Market anvils{{QStringLiteral("Globex")}, {}, {QStringLiteral("best anvils")}};

// Acme in `market`, asked `prompts`, one prompt of each text.
inline Project acme(const Market &market, const QStringList &prompts)
{
    Project p = brand(QStringLiteral("Acme"), market.competitors, market.aliases);
    for (const QString &text : prompts)
        p.prompts.append(prompt(text));
    return p;
}

// Acme in `market`, asked the market's own prompts.
inline Project acme(const Market &market = crm)
{
    return acme(market, market.prompts);
}

// HubSpot, also called "HubSpot CRM", against Salesforce, Pipedrive and Zoho.
inline Project hubSpot()
{
    return brand(QStringLiteral("HubSpot"),
                 {QStringLiteral("Salesforce"), QStringLiteral("Pipedrive"), QStringLiteral("Zoho")},
                 {QStringLiteral("HubSpot CRM")});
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

// A check through the ChatGPT plan (or `host`) at `at` that names the model it used.
inline Run run(const QDateTime &at, QList<Answer> answers, const QString &host, const QString &model)
{
    Run r = run(at, std::move(answers), host);
    r.model = model;
    return r;
}

} // namespace corvane::testing
