#include "SystemBrowser.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace corvane::SystemBrowser {

QProcess *open(const QUrl &url, const ChatGPTAuth::BrowserRefused &refused)
{
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) {
        refused();
        return nullptr;
    }
    // The desktop services only say whether a launcher started; xdg-open's exit status also says
    // whether it found a browser.
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty()) {
        if (!QDesktopServices::openUrl(url))
            refused();
        return nullptr;
    }
    // Without a parent and without pipes to this process: a browser that xdg-open keeps in the
    // foreground outlives the app, which neither waits for it nor ends it.
    auto *process = new QProcess;
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [process, refused](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            refused();
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, refused](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        refused();
        process->deleteLater();
    });
    process->start(launcher, {url.toString(QUrl::FullyEncoded)});
    return process;
}

} // namespace corvane::SystemBrowser
