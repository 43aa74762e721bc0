// corvane-iconset <folder> <size>...: the installed icons of both programs, drawn at build time
// from the app's icon artwork: <folder>/hicolor/<size>x<size>/apps/corvane.png for each size
// given, and the scalable <folder>/hicolor/scalable/apps/corvane.svg.

#include "base/AppError.h"
#include "shell/RenderTools.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <memory>

using namespace corvane;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Theme::registerFonts();
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        std::fputs("usage: corvane-iconset FOLDER SIZE...\n", stderr);
        return 2;
    }
    const QDir theme(QDir(arguments.at(1)).filePath(QStringLiteral("hicolor")));
    try {
        for (const QString &argument : arguments.mid(2)) {
            bool ok = false;
            const int size = argument.toInt(&ok);
            if (!ok || size <= 0)
                throw AppError(QStringLiteral("Not an icon size: ") + argument);
            const QString folder = QStringLiteral("%1x%1/apps").arg(size);
            if (!theme.mkpath(folder))
                throw AppError(QStringLiteral("Couldn't make ") + theme.filePath(folder));
            SelfTest::renderIcon(theme.filePath(folder + QStringLiteral("/corvane.png")), size);
        }
        if (!theme.mkpath(QStringLiteral("scalable/apps")))
            throw AppError(QStringLiteral("Couldn't make ") + theme.filePath(QStringLiteral("scalable/apps")));
        const std::unique_ptr<QWidget> artwork(SelfTest::appIconArtwork());
        SelfTest::writeSVG(*artwork, theme.filePath(QStringLiteral("scalable/apps/corvane.svg")));
    } catch (const Error &error) {
        const QByteArray message = "FAIL: " + error.description().toUtf8() + '\n';
        std::fwrite(message.constData(), 1, size_t(message.size()), stderr);
        return 1;
    }
    return 0;
}
