#pragma once

// Stopping work that runs as coroutines on the GUI loop: a shared flag that the
// loops test between requests, and the replies in flight, which are aborted the
// moment the flag is set. A reply that ends by its own transfer time-out is not
// a cancellation.

#include "base/AppError.h"

#include <QPointer>
#include <functional>
#include <memory>

class QNetworkReply;

namespace corvane {

// What a cancelled piece of work throws when it has nothing to return.
class CancelledError : public Error {
public:
    QString description() const override;
};

class CancelToken {
public:
    // A new token, not cancelled. Copies share it.
    CancelToken();

    // A token of its own that is cancelled with this one; cancelling it leaves
    // this one alone. For work that must stop without stopping its caller.
    CancelToken child() const;

    // Sets the flag once and runs every action registered so far, then cancels
    // the children; later calls do nothing.
    void cancel() const;
    bool isCancelled() const;
    void throwIfCancelled() const;

    // Runs `action` when the token is cancelled (at once when it already is),
    // unless `context` has been deleted by then.
    void onCancel(QObject *context, std::function<void()> action) const;
    // Aborts `reply` when the token is cancelled.
    void bind(QNetworkReply *reply) const;

private:
    struct Shared;
    std::shared_ptr<Shared> d;
};

} // namespace corvane
