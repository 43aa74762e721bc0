// corvane-iconset <folder> <size>...: the installed icons of both programs, drawn at build time
// from the app's icon artwork: <folder>/hicolor/<size>x<size>/apps/corvane.png for each size
// given, and the scalable <folder>/hicolor/scalable/apps/corvane.svg.

#include "base/AppError.h"
#include "ui/theme/AppIcon.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QSaveFile>
#include <cstdio>

using namespace corvane;

namespace {

// Replaces the file at `path` in one step and says so; a failure leaves whatever was there.
void writeIcon(const QString &path, const QByteArray &bytes)
{
    // An empty array is how png() reports a null image or a failed encode, so this is caught
    // before any file is touched.
    if (bytes.isEmpty())
        throw AppError(QStringLiteral("Render failed"));
    QSaveFile file(path);
    // The bytes go to a temporary file first; only commit() puts it in place of `path`, so a
    // failed open, short write or commit leaves the old file and throws with the file's error
    // text.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Couldn't write the image \u201C%1\u201D (%2).").arg(path, file.errorString()));
    const QByteArray line = QStringLiteral("wrote %1\n").arg(path).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
}

// Encodes the image as PNG in memory. It gives an empty array when the image is null or saving
// fails, and writeIcon() then refuses it.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    // This is set before QApplication is constructed, so the icons render without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Theme::registerFonts();
    const QStringList arguments = QApplication::arguments();
    // Only the folder is required. With no sizes given, only the scalable SVG is written.
    if (arguments.size() < 2) {
        std::fputs("usage: corvane-iconset FOLDER SIZE...\n", stderr);
        return 2;
    }
    const QDir theme(QDir(arguments.at(1)).filePath(QStringLiteral("hicolor")));
    try {
        // Sizes are processed in the order given. The first bad size or failed write ends the run,
        // and icons already written stay in place.
        for (const QString &argument : arguments.mid(2)) {
            bool ok = false;
            const int size = argument.toInt(&ok);
            // For example, "48" gives the folder "48x48/apps", while "48px", "0" or "-16" are
            // refused.
            if (!ok || size <= 0)
                throw AppError(QStringLiteral("Not an icon size: ") + argument);
            const QString folder = QStringLiteral("%1x%1/apps").arg(size);
            if (!theme.mkpath(folder))
                throw AppError(QStringLiteral("Couldn't make ") + theme.filePath(folder));
            writeIcon(theme.filePath(folder + QStringLiteral("/corvane.png")), png(AppIcon::image(size)));
        }
        if (!theme.mkpath(QStringLiteral("scalable/apps")))
            throw AppError(QStringLiteral("Couldn't make ") + theme.filePath(QStringLiteral("scalable/apps")));
        writeIcon(theme.filePath(QStringLiteral("scalable/apps/corvane.svg")), AppIcon::svg());
    } catch (const Error &error) {
        const QByteArray message = "FAIL: " + error.description().toUtf8() + '\n';
        std::fwrite(message.constData(), 1, size_t(message.size()), stderr);
        return 1;
    }
    return 0;
}
