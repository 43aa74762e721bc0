#pragma once

// Counting the writes of the settings file: a writer that puts the file on disk as the app does,
// counting each write and whether any ran on the GUI thread.

#include "app/Settings.h"
#include "model/Defaults.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QThread>
#include <memory>

namespace corvane::testing {

class CountingWriter {
public:
    // Hands `settings` a writer that counts.
    explicit CountingWriter(Settings &settings)
    {
        settings.setWriter([writes = m_writes, onGuiThread = m_onGuiThread,
                            gui = QCoreApplication::instance()->thread()](const Defaults::Snapshot &snapshot) {
            writes->ref();
            if (QThread::currentThread() == gui)
                onGuiThread->ref();
            Defaults::write(snapshot);
        });
    }

    int writes() const { return m_writes->loadRelaxed(); }
    int writesOnGuiThread() const { return m_onGuiThread->loadRelaxed(); }

private:
    std::shared_ptr<QAtomicInt> m_writes = std::make_shared<QAtomicInt>(0);
    std::shared_ptr<QAtomicInt> m_onGuiThread = std::make_shared<QAtomicInt>(0);
};

} // namespace corvane::testing
