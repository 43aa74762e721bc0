#pragma once

// What the benchmarks of the main window share: the app's model and main
// window over the default projects file of a scratch home, as the app builds
// them (the keyring and the notifications are doubles), and a step of it timed
// as the longest slice of the GUI thread until what it set off has been
// applied.

#include "Slices.h"

#include "app/AppModel.h"
#include "app/MemoryNotifier.h"
#include "assistants/ChatGPTAuth.h"
#include "assistants/MemoryCredentialStore.h"
#include "assistants/MemorySecretStore.h"
#include "base/Coroutines.h"
#include "model/Defaults.h"
#include "model/Store.h"
#include "ui/main/MainWindow.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QProcessEnvironment>
#include <QTimeZone>
#include <QWindow>
#include <functional>
#include <memory>

namespace corvane::bench {

// Beats of the heartbeat after a step's own work, so the refreshes and repaints it posted have run.
constexpr int quietBeats = 30;
// The window's size when the app first opens it.
constexpr QSize windowSize(1100, 740);

// The user's folders of one data set: its projects file is the default one.
inline QProcessEnvironment homeEnvironment(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral("share")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(home).filePath(QStringLiteral("cache")));
    return environment;
}

inline void useHome(const QString &home)
{
    const QProcessEnvironment environment = homeEnvironment(home);
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, environment.value(QString::fromLatin1(name)).toLocal8Bit());
}

inline QString settingsPath(const QString &home)
{
    return QDir(home).filePath(QStringLiteral("config/Corvane/defaults.json"));
}

// The app's model and main window over a data set's home, with doubles for the
// keyring and the notifications: what the app builds, without the desktop.
struct Window {
    explicit Window(const QString &home, Store::Loading loading, ProviderFactory providers = {})
        : defaults(settingsPath(home))
        , store(std::make_unique<Store>(Store::defaultStoreURL(), loading))
        , auth(credentials, network, defaults, [](const QUrl &, const ChatGPTAuth::BrowserRefused &) {}, [] {})
    {
        AppServices services{.defaults = defaults, .secrets = secrets, .network = network, .notifier = notifier};
        services.autostartFolder = QDir(home).filePath(QStringLiteral("autostart"));
        services.timeZone = QTimeZone::utc();
        services.providers = std::move(providers);
        model = std::make_unique<AppModel>(*store, auth, services);
        window = std::make_unique<MainWindow>(*model);
        window->resize(windowSize);
    }
    ~Window()
    {
        window.reset();
        model.reset();
    }

    Defaults defaults;
    MemorySecretStore secrets;
    MemoryCredentialStore credentials;
    QNetworkAccessManager network;
    MemoryNotifier notifier;
    std::unique_ptr<Store> store;
    ChatGPTAuth auth;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<MainWindow> window;
};

// Whether what a step set off in the background has ended and been applied:
// the store's writes have told their outcome and the report cache has taken
// in every build it handed to a thread (the screens redraw from them then).
inline bool settled(Window &w)
{
    return !w.store->isWriting() && !w.model->reports().isBuilding();
}

// A step of the window: the model call a click makes, until what it set off
// has been applied and what that posted has run.
inline Slices step(Window &w, const std::function<void()> &click)
{
    return measureSlices(click, [&] { return settled(w); }, quietBeats);
}

// Marks the end of a task nobody else awaits.
inline QCoro::Task<> flagWhenDone(QCoro::Task<> task, bool *done)
{
    co_await std::move(task);
    *done = true;
}

inline QCoro::Task<> flagWhenDone(QCoro::Task<bool> task, bool *done)
{
    co_await std::move(task);
    *done = true;
}

// A change that awaits its write: until it has ended, what it set off has
// been applied, and what that posted has run.
template <typename T> Slices change(Window &w, const std::function<QCoro::Task<T>()> &start)
{
    bool done = false;
    return measureSlices([&] { startDetached(flagWhenDone(start(), &done)); }, [&] { return done && settled(w); },
                         quietBeats);
}

// Shows the window and waits until it is on the screen and has drawn what its reports show.
inline void showWindow(Window &w)
{
    w.window->show();
    measureSlices(
        [] {}, [&] { return w.window->windowHandle() && w.window->windowHandle()->isExposed() && settled(w); },
        quietBeats);
}

} // namespace corvane::bench
