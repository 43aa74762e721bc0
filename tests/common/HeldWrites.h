#pragma once

// Holds the writes of files in a folder where the system makes the written file durable, before it
// takes the place of the old one, until the test lets them go: a test can hand the store a change
// while an earlier write is under way, as a slow disk has it, and turn the write's end into a
// failure by putting a folder where the file goes meanwhile. It stands in for the system's
// fdatasync in the test program whose one source includes it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <climits>
#include <sys/syscall.h>
#include <unistd.h>

namespace corvane::testing {

class HeldWrites {
public:
    // From now on, each file written in `folder` waits until it is let go.
    static void hold(const QString &folder)
    {
        const std::lock_guard lock(state().lock);
        state().held = true;
        state().folder = QFile::encodeName(QDir(folder).canonicalPath()) + '/';
        state().arrived = 0;
    }
    // Blocks until `count` writes since hold() have come to wait, or a while has passed; gives
    // whether they came.
    static bool waitForWrites(int count)
    {
        std::unique_lock lock(state().lock);
        return state().changed.wait_for(lock, std::chrono::seconds(20), [count] { return state().arrived >= count; });
    }
    // Lets every write go on, and no more wait.
    static void release()
    {
        {
            const std::lock_guard lock(state().lock);
            state().held = false;
        }
        state().changed.notify_all();
    }

    // Called for every file synced: one written in the folder held waits.
    static void sync(int fd)
    {
        char name[PATH_MAX];
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t n = ::readlink(link.constData(), name, sizeof name - 1);
        if (n <= 0)
            return;
        name[n] = '\0';
        std::unique_lock lock(state().lock);
        // The file is written under a name of its own (or none) beside the one it replaces.
        if (!state().held || !QByteArray(name).startsWith(state().folder))
            return;
        ++state().arrived;
        state().changed.notify_all();
        state().changed.wait(lock, [] { return !state().held; });
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        bool held = false;
        QByteArray folder;
        int arrived = 0;
    };
    static State &state()
    {
        static State s;
        return s;
    }
};

} // namespace corvane::testing

extern "C" int fdatasync(int fd)
{
    corvane::testing::HeldWrites::sync(fd);
    return int(::syscall(SYS_fdatasync, fd));
}
