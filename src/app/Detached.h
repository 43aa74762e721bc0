#pragma once

// Work the user started that nobody awaits: a check, a save, a sign-in, a sync. Every such start
// in a screen or the shell goes through startForUser, so what that work throws meets one policy:
// it is caught, and its sentence is shown where the user is looking while the one it was started
// for is still there.

#include "AppModel.h"
#include "base/Coroutines.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <utility>

namespace corvane {

// Shows a failure's sentence on the object the work was started for.
using ShowFailure = std::function<void(QObject &receiver, const QString &sentence)>;

// Runs `task` to its end with nobody awaiting it. Whatever it throws is caught; while `receiver`
// lives, `show` gets the failure's sentence (an error's own, else a plain one), and a receiver
// gone by then is not touched. The task itself re-checks what it touches after each of its own
// co_awaits.
template <typename T> void startForUser(QObject &receiver, QCoro::Task<T> task, ShowFailure show)
{
    // Told only while the receiver lives, so the plain pointer is never followed once it has gone.
    startDetached(std::move(task), receiver,
                  [to = &receiver, show = std::move(show)](const QString &sentence) { show(*to, sentence); });
}

// The same, shown in the model's notice line, which the window shows wherever the user is.
void showInNotice(QObject &model, const QString &sentence);
template <typename T> void startForUser(AppModel &model, QCoro::Task<T> task)
{
    startForUser(model, std::move(task), &showInNotice);
}

} // namespace corvane
