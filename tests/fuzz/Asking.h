#pragma once

// Asking an assistant whose replies come from the fuzz input, through the
// in-process stub network (nothing leaves the process), and the rules every
// answer and every failure keeps.

#include "Fuzzing.h"
#include "assistants/AnswerProvider.h"
#include "assistants/StubNetwork.h"
#include "common/Await.h"

#include <QSet>
#include <typeinfo>

namespace corvane::fuzzing {

inline StubNetwork &network()
{
    static StubNetwork *stub = new StubNetwork;
    return *stub;
}

// Serves the given replies in turn to every request for `host`, the last one
// again once they run out; `pieces` cuts a body into the pieces it arrives in.
inline void serve(const QString &host, const QList<Reply> &replies,
                  const std::function<QList<QByteArray>(const QByteArray &)> &pieces = {})
{
    auto next = std::make_shared<qsizetype>(0);
    network().clearRequests();
    network().answer(host, [replies, pieces, next](const StubNetwork::Request &) {
        const Reply &reply = replies.at(std::min(*next, replies.size() - 1));
        ++*next;
        auto response = StubNetwork::Response::text(reply.status, reply.body, QByteArrayLiteral("application/json"));
        if (pieces)
            response.chunks = pieces(reply.body);
        return response;
    });
}

// An outcome in words, so that two can be compared: the answer's fields, or the
// kind and sentence of the failure.
inline QString described(const testing::Outcome<ProviderAnswer> &outcome)
{
    if (outcome.value) {
        QStringList sources;
        for (const Source &source : outcome.value->sources)
            sources.append(source.url + u' ' + source.title.value_or(QStringLiteral("(no title)")));
        return QStringLiteral("answer [%1] model [%2] tokens [%3] sources [%4]")
            .arg(outcome.value->text, outcome.value->model,
                 outcome.value->tokens ? QString::number(*outcome.value->tokens) : QStringLiteral("none"),
                 sources.join(QStringLiteral(", ")));
    }
    QString kind = QStringLiteral("unknown");
    try {
        std::rethrow_exception(outcome.error);
    } catch (const std::exception &e) {
        kind = QString::fromLatin1(typeid(e).name());
    } catch (...) {
    }
    return QStringLiteral("failure %1: %2").arg(kind, outcome.description());
}

// An answer has text beyond white space and at most one source per address; a
// failure is one of the system's errors and never quotes the credential (when
// one is given).
inline void checkOutcome(const testing::Outcome<ProviderAnswer> &outcome, const QString &credential,
                         const QString &input)
{
    if (outcome.value) {
        check(!outcome.value->text.trimmed().isEmpty(), "an answer has text", input);
        QSet<QString> urls;
        for (const Source &source : outcome.value->sources) {
            check(!urls.contains(source.url), "an answer has at most one source per address", input);
            urls.insert(source.url);
        }
        return;
    }
    try {
        std::rethrow_exception(outcome.error);
    } catch (const Error &) {
    } catch (...) {
        broken("a failure is one of the system's errors", input + QStringLiteral("\n→ ") + described(outcome));
    }
    check(credential.isEmpty() || !outcome.description().contains(credential),
          "the credential never reaches an error text",
          input + QStringLiteral("\n→ ") + outcome.description());
}

} // namespace corvane::fuzzing
