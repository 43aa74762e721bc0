#pragma once

// Helpers shared by the cloud tests.

#include "common/Await.h"
#include "common/Files.h"
#include "model/CloudDatabase.h"
#include "model/Defaults.h"
#include "model/FolderCloudDatabase.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <memory>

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

// Holds the thread that the requests to `folder` run on, as a stalled network
// mount would hold it: every request to that folder sent from now on waits
// until the test lets it go. It holds with a request of its own, to a zone of
// its own, so the folder's records are left as they are.
class HeldFolderThread {
public:
    explicit HeldFolderThread(const QString &folder)
    {
        m_defaults.setString(FolderCloudDatabase::folderKey, folder);
        m_held = holdFirstWrite(m_db);
        m_request = m_db.saveZone(QStringLiteral("Held"));
    }
    ~HeldFolderThread()
    {
        letGo();
        (void)QTest::qWaitFor([this] { return m_request.isReady(); }, 20000);
    }
    HeldFolderThread(const HeldFolderThread &) = delete;
    HeldFolderThread &operator=(const HeldFolderThread &) = delete;

    bool holding() const { return m_held->holding; }
    void letGo()
    {
        if (!std::exchange(m_let, true))
            m_held->letGo.release();
    }

private:
    QTemporaryDir m_dir;
    Defaults m_defaults{m_dir.filePath(QStringLiteral("defaults.json"))};
    FolderCloudDatabase m_db{m_defaults, m_dir.filePath(QStringLiteral("work"))};
    std::shared_ptr<HeldFolder> m_held;
    QCoro::Task<void> m_request;
    bool m_let = false;
};

} // namespace corvane::testing
