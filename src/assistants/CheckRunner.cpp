#include "CheckRunner.h"

#include "model/Clock.h"

#include <coroutine>
#include <deque>
#include <vector>

namespace corvane {

namespace {

// One finished asking: its job and either the answer or the failure.
struct Finished {
    int job = 0;
    std::optional<ProviderAnswer> answer;
    std::exception_ptr error;
    bool fatal = false;
};

// The askings in flight report here; the run takes them in the order they finished.
struct Group {
    std::deque<Finished> finished;
    std::coroutine_handle<> waiting;
};

class NextFinished {
public:
    explicit NextFinished(Group &group) : m_group(group) {}
    bool await_ready() const { return !m_group.finished.empty(); }
    void await_suspend(std::coroutine_handle<> waiting) { m_group.waiting = waiting; }
    Finished await_resume()
    {
        Finished next = std::move(m_group.finished.front());
        m_group.finished.pop_front();
        return next;
    }

private:
    Group &m_group;
};

// One asking; never fails itself, it reports its outcome to the group.
QCoro::Task<> ask(std::shared_ptr<const AnswerProvider> provider, std::shared_ptr<Group> group, int job,
                  QString prompt, CancelToken cancel)
{
    Finished finished;
    finished.job = job;
    try {
        finished.answer = co_await provider->answer(prompt, cancel);
    } catch (const ProviderError &error) {
        finished.error = std::current_exception();
        finished.fatal = CheckRunner::isFatal(error);
    } catch (...) {
        finished.error = std::current_exception();
    }
    group->finished.push_back(std::move(finished));
    if (const auto waiting = std::exchange(group->waiting, {}))
        waiting.resume();
}

// Everything one run keeps between its suspensions; touched only by the run.
struct RunState {
    std::shared_ptr<const AnswerProvider> provider;
    CancelToken cancel;
    QList<Prompt> jobs;
    std::shared_ptr<Group> group = std::make_shared<Group>();
    std::vector<QCoro::Task<>> askings;
    int next = 0;
    int inFlight = 0;
    QList<Answer> answers;
    QStringList models;
    QStringList failed;
    std::exception_ptr fatal;

    int total() const { return int(jobs.size()); }

    bool startNext()
    {
        if (next >= total() || fatal || cancel.isCancelled())
            return false;
        ++inFlight;
        const int job = next++;
        askings.push_back(ask(provider, group, job, jobs.at(job).text, cancel));
        return true;
    }

    // Records a finished asking; gives the event to report, or nothing when the
    // asking failed because the run was cancelled.
    std::optional<CheckRunner::Tick> take(Finished finished)
    {
        --inFlight;
        const Prompt &prompt = jobs.at(finished.job);
        CheckRunner::Tick tick;
        tick.total = total();
        tick.prompt = prompt.text;
        if (finished.error) {
            if (cancel.isCancelled())
                return std::nullopt;
            const QString description = CheckRunner::describe(finished.error);
            failed.append(prompt.text + QStringLiteral(": ") + description);
            if (!fatal && finished.fatal)
                fatal = finished.error;
            tick.failure = description;
        } else {
            Answer answer;
            answer.promptID = prompt.id;
            answer.text = finished.answer->text;
            if (!finished.answer->sources.isEmpty())
                answer.sources = finished.answer->sources;
            answer.model = finished.answer->model;
            answers.append(answer);
            models.append(finished.answer->model);
            tick.answer = std::move(finished.answer);
        }
        tick.done = int(answers.size() + failed.size());
        return tick;
    }

    CheckRunner::Outcome outcome() const
    {
        if (answers.isEmpty()) {
            if (cancel.isCancelled())
                throw CancelledError();
            if (fatal)
                std::rethrow_exception(fatal);
            throw AppError(failed.isEmpty() ? provider->name() + QStringLiteral(" answered nothing.") : failed.first());
        }
        CheckRunner::Outcome outcome;
        outcome.run.at = Clock::nowWholeSeconds();
        outcome.run.host = provider->host();
        outcome.run.mode = provider->mode();
        outcome.run.model = models.first();
        outcome.run.answers = answers;
        outcome.failed = failed;
        return outcome;
    }
};

} // namespace

CheckRunner::CheckRunner(std::shared_ptr<const AnswerProvider> provider)
    : m_provider(std::move(provider))
{
}

QCoro::Task<CheckRunner::Outcome> CheckRunner::run(QList<Prompt> prompts, int samples, OnTick onTick,
                                                   CancelToken cancel) const
{
    if (prompts.isEmpty())
        throw AppError(QStringLiteral("This project has no prompts."));

    RunState state;
    state.provider = m_provider;
    // The run's own token: a failing tick handler stops the run, not the caller's other work.
    state.cancel = cancel.child();
    // The whole list again for each sample: p1, p2, ..., then p1, p2, ... again.
    for (int sample = 0; sample < std::max(samples, 1); ++sample)
        state.jobs.append(prompts);

    for (int slot = 0; slot < maxInFlight; ++slot)
        state.startNext();
    while (state.inFlight > 0) {
        const auto tick = state.take(co_await NextFinished(*state.group));
        if (!tick)
            continue;
        std::exception_ptr handlerFailure;
        try {
            if (onTick)
                co_await onTick(*tick);
        } catch (...) {
            handlerFailure = std::current_exception();
        }
        if (handlerFailure) {
            // The run fails with the handler's error, once the requests in
            // flight have been stopped and have come back.
            state.cancel.cancel();
            while (state.inFlight > 0) {
                co_await NextFinished(*state.group);
                --state.inFlight;
            }
            std::rethrow_exception(handlerFailure);
        }
        // Each finished asking starts at most one more, so no more than three are ever in flight.
        state.startNext();
    }
    co_return state.outcome();
}

bool CheckRunner::isFatal(const ProviderError &error)
{
    switch (error.kind()) {
    case ProviderError::Case::plan:
    case ProviderError::Case::apple:
    case ProviderError::Case::planLimit:
        return true;
    case ProviderError::Case::http:
        return error.status() == 401 || error.status() == 403;
    case ProviderError::Case::refused:
    case ProviderError::Case::empty:
        return false;
    }
    return false;
}

QString CheckRunner::describe(const std::exception_ptr &error)
{
    return corvane::describe(error, QStringLiteral("An unknown error occurred."));
}

} // namespace corvane
