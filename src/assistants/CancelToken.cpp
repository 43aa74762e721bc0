/*
 * Implements the cancellation state behind CancelToken. Every copy of a token points to one Shared
 * record holding the flag, the registered actions with the QObject each depends on, and weak links
 * to child tokens. Cancelling sets the flag, runs the actions whose context still lives, and then
 * cancels every living child. Registering after cancellation runs the action at once.
 */
#include "CancelToken.h"

#include <QList>
#include <QNetworkReply>

namespace corvane {

QString CancelledError::description() const
{
    return QStringLiteral("The request was cancelled.");
}

struct CancelToken::Shared {
    bool cancelled = false;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> actions;
    // Held weakly: a parent keeps no child alive, and dead links are pruned on the next child()
    // call.
    QList<std::weak_ptr<Shared>> children;
};

CancelToken::CancelToken()
    : d(std::make_shared<Shared>())
{
}

CancelToken CancelToken::child() const
{
    CancelToken child;
    // A child of a token that is already cancelled starts out cancelled and is never linked.
    if (d->cancelled) {
        child.d->cancelled = true;
        return child;
    }
    d->children.removeIf([](const std::weak_ptr<Shared> &gone) { return gone.expired(); });
    d->children.append(child.d);
    return child;
}

void CancelToken::cancel() const
{
    if (d->cancelled)
        return;
    d->cancelled = true;
    // An abort resumes the reply's owner, which may register again: take the lists first.
    const auto actions = std::exchange(d->actions, {});
    const auto children = std::exchange(d->children, {});
    for (const auto &[context, action] : actions)
        if (context)
            action();
    // Each living child is cancelled through a temporary token that wraps its state; this recurses
    // into grandchildren.
    for (const std::weak_ptr<Shared> &shared : children) {
        CancelToken child;
        child.d = shared.lock();
        if (child.d)
            child.cancel();
    }
}

bool CancelToken::isCancelled() const
{
    return d->cancelled;
}

void CancelToken::throwIfCancelled() const
{
    if (d->cancelled)
        throw CancelledError();
}

void CancelToken::onCancel(QObject *context, std::function<void()> action) const
{
    if (d->cancelled) {
        if (context)
            action();
        return;
    }
    // A long check registers one reply per request: drop the ones already gone.
    d->actions.removeIf([](const auto &entry) { return entry.first.isNull(); });
    d->actions.append({QPointer<QObject>(context), std::move(action)});
}

void CancelToken::bind(QNetworkReply *reply) const
{
    QPointer<QNetworkReply> guarded(reply);
    // A reply that is already deleted or finished is left alone.
    onCancel(reply, [guarded] {
        if (guarded && !guarded->isFinished())
            guarded->abort();
    });
}

} // namespace corvane
