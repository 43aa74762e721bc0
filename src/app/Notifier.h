#pragma once

#include <QString>

namespace corvane {

// Where the app posts a desktop notification. Title and body are plain text;
// each notifier shows them as such. Posting never waits and reports nothing:
// a desktop without notifications simply shows none.
class Notifier {
public:
    virtual ~Notifier() = default;
    // Shown at once, without a sound.
    virtual void post(const QString &title, const QString &body) = 0;
    // Asks once more for leave to post, when the desktop asks users for it;
    // the answer is not waited for. Freedesktop notifications need none.
    virtual void requestPermission() {}
};

} // namespace corvane
