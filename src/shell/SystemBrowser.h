#pragma once

// Opens the ChatGPT sign-in page in the user's own browser, and tells when no browser could be
// opened for it.

#include "assistants/ChatGPTAuth.h"

class QProcess;
class QUrl;

namespace corvane::SystemBrowser {

// Opens an http or https address through `xdg-open` when it is on the path, else through the
// desktop services. `refused` is called at once for any other address and when nothing could be
// started, and later when `xdg-open` ends in failure (it found nothing that opens web links). Gives
// the `xdg-open` process while it runs (it deletes itself when it ends), else none.
QProcess *open(const QUrl &url, const ChatGPTAuth::BrowserRefused &refused);

} // namespace corvane::SystemBrowser
