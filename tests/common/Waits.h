#pragma once

// A wait inside a fake back end's answer that a cancel cuts short, as an
// aborted request would be.

#include "assistants/CancelToken.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QTimer>
#include <chrono>

namespace corvane::testing {

inline QCoro::Task<> waitUnlessCancelled(std::chrono::milliseconds wait, CancelToken cancel)
{
    if (cancel.isCancelled())
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(wait);
    cancel.onCancel(&timer, [&timer] { timer.start(0); });
    co_await qCoro(&timer, &QTimer::timeout);
}

} // namespace corvane::testing
