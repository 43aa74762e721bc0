#pragma once

// Helpers shared by the cloud tests.

#include "common/Await.h"
#include "common/Files.h"
#include "model/CloudDatabase.h"
#include "model/FolderCloudDatabase.h"

#include <QSemaphore>
#include <atomic>

namespace corvane::testing {

// The cloud error a request ends with; nothing when it succeeds or fails otherwise.
template <typename T>
std::optional<CloudError> cloudError(QCoro::Task<T> task)
{
    return outcome(std::move(task)).template errorAs<CloudError>();
}

// A sync folder that doesn't answer a write until the test lets it, as a
// stalled network mount would hold it.
struct HeldFolder {
    std::atomic<bool> holding{false};
    QSemaphore letGo;

    void wait()
    {
        holding = true;
        // Never for good: where the write runs on the test's own thread, nobody
        // could let it go, and the test fails instead of hanging.
        letGo.tryAcquire(1, 20000);
        holding = false;
    }
};

// Holds the first write of `db` under the folder `under` (anywhere, when empty)
// until the test lets it go.
inline std::shared_ptr<HeldFolder> holdFirstWrite(FolderCloudDatabase &db, const QString &under = {})
{
    auto folder = std::make_shared<HeldFolder>();
    db.setWriteObserver([folder, under, first = true](const QString &path) mutable {
        if (path.startsWith(under) && std::exchange(first, false))
            folder->wait();
    });
    return folder;
}

} // namespace corvane::testing
