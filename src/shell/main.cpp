// corvane: the app, or one headless command-line mode.

#include "AppParts.h"
#include "CommandLine.h"
#include "CorvaneApp.h"
#include "HeadlessModes.h"
#include "QuitSignals.h"
#include "SingleInstance.h"
#include "app/AppModel.h"
#include "app/Detached.h"
#include "ui/theme/FocusRingStyle.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <cstdio>

using namespace corvane;

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // The mode is chosen before the application exists, so a headless one runs on the platform
    // that needs no display and says nothing about a missing one.
    const std::optional<CommandLine> mode = CommandLine::select(arguments);
    if (mode)
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setDesktopFileName(QStringLiteral("corvane"));
    // Before anything draws, so the render modes use the app's fonts as well.
    Theme::registerFonts();
    QApplication::setStyle(new FocusRingStyle);

    if (mode)
        return HeadlessModes::run(*mode);

    const std::optional<QString> link = CommandLine::link(arguments);
    SingleInstance instance;
    switch (instance.start(link)) {
    case SingleInstance::Role::primary:
        break;
    case SingleInstance::Role::handedOff:
        return 0;
    case SingleInstance::Role::failed: {
        const QByteArray message = "Corvane is already running but didn't answer.\n";
        std::fwrite(message.constData(), 1, size_t(message.size()), stderr);
        return 1;
    }
    }

    // The file loads on a worker, so the window paints at once and says it is loading meanwhile.
    const std::unique_ptr<AppParts> parts = makeAppModel(Store::Loading::onWorker);
    CorvaneApp app(*parts->model);
    app.listen(instance);
    // A logout's SIGTERM (or Ctrl+C) quits as Quit does, so a running check is stored first.
    QuitSignals quitSignals;
    app.listen(quitSignals);
    // Started before the window shows, so the window's hooks know to wait for what it reads.
    // A keyring that does not answer leaves the keys empty and the account signed out.
    startForUser(*parts->model, parts->model->loadSecrets());
    app.showMainWindow();
    if (link)
        app.handleOpenURL(*link);
    return QApplication::exec();
}
