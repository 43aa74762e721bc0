#pragma once

#include "AnswerProvider.h"
#include "CancelToken.h"
#include "model/Project.h"

#include <QCoroTask>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

// Asks every prompt of a list the sample count times through one provider,
// each asking its own request, with at most three in flight; reports each
// answer and failure as it arrives, stops starting requests after a failure
// no later request can escape, and returns the answers as one run.
class CheckRunner {
public:
    // One progress event, after each finished asking.
    struct Tick {
        int done = 0;  // answers plus failures so far, this one included
        int total = 0; // askings planned
        QString prompt;
        std::optional<ProviderAnswer> answer; // exactly one of answer and failure
        std::optional<QString> failure;
    };

    // A run with at least one answer, and one text per failed asking.
    struct Outcome {
        Run run;
        QStringList failed; // "<prompt>: <description>", in the order they arrived
    };

    // Awaited before the next request starts, so events come strictly one after
    // another. Pass a function or a lambda that calls a coroutine; a capturing
    // lambda must not itself be the coroutine.
    using OnTick = std::function<QCoro::Task<>(const Tick &)>;

    static constexpr int maxInFlight = 3;

    explicit CheckRunner(std::shared_ptr<const AnswerProvider> provider);
    const AnswerProvider &provider() const { return *m_provider; }

    // Throws AppError "This project has no prompts." for an empty list; with no
    // answer at all, CancelledError after a cancel, else the first fatal error,
    // else an AppError with the first failure text. Once cancelled, requests in
    // flight are aborted, their failures dropped, and the answers so far returned.
    // When `onTick` throws, the requests in flight are aborted and waited for,
    // then its failure is thrown on; the caller's token is left as it is.
    QCoro::Task<Outcome> run(QList<Prompt> prompts, int samples, OnTick onTick,
                             CancelToken cancel = CancelToken()) const;

    // Whether no later request can succeed after this failure: every plan
    // refusal, Apple's model failing, and HTTP 401 or 403. Other errors never are.
    static bool isFatal(const ProviderError &error);
    // The failure's user-facing sentence.
    static QString describe(const std::exception_ptr &error);

private:
    std::shared_ptr<const AnswerProvider> m_provider;
};

} // namespace corvane
