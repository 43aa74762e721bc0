// corvane-widget: the desktop widget showing the forecast the app leaves in the shared folder.

#include "model/Defaults.h"
#include "ui/theme/AppIcon.h"
#include "ui/theme/Theme.h"
#include "widget/WidgetCommand.h"
#include "widget/WidgetTimeline.h"
#include "widget/WidgetWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QTextStream>

using namespace corvane;

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // The command is read before the application exists: help and errors need no display, and a
    // drawing picks the platform that needs none.
    const auto parsed = WidgetCommand::parse(arguments);
    if (const QString *message = std::get_if<QString>(&parsed)) {
        QTextStream(stderr) << *message << Qt::endl;
        return 2;
    }
    const WidgetCommand &command = std::get<WidgetCommand>(parsed);
    if (command.help) {
        QTextStream(stdout) << WidgetCommand::usage();
        return 0;
    }
    if (command.renderFile)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvane-widget"));
    QApplication::setDesktopFileName(QStringLiteral("corvane-widget"));
    Theme::registerFonts();
    QApplication::setWindowIcon(AppIcon::icon());

    if (command.renderFile) {
        if (const auto error = command.render()) {
            QTextStream(stderr) << *error << Qt::endl;
            return 1;
        }
        QTextStream(stdout) << "wrote " << *command.renderFile << Qt::endl;
        return 0;
    }

    Defaults settings(Defaults::suitePath(QStringLiteral("corvane-widget")));
    // A preview shows the sample in a size of its own and leaves the real widget's size and place alone.
    WidgetWindow window(settings, command.family,
                        command.preview ? WidgetWindow::Memory::thisRunOnly : WidgetWindow::Memory::kept);
    QObject::connect(&window, &WidgetWindow::closed, &app, &QApplication::quit, Qt::QueuedConnection);
    QObject::connect(&window, &WidgetWindow::linkActivated, &window, [](const QUrl &url) {
        // The app's desktop entry handles its own scheme; nothing else is ever opened from here.
        if (url.scheme() == QLatin1String("corvane"))
            QDesktopServices::openUrl(url);
    });

    WidgetTimeline timeline(command.provider());
    if (command.preview) {
        window.setSnapshot(command.snapshot());
    } else {
        timeline.start();
        window.follow(&timeline);
    }
    window.show();
    return app.exec();
}
