// The programs as `make install` leaves them: installed from the build tree into a scratch home
// with scripts/install, and the app started through its desktop entry by xdg-open, as a desktop
// opens a "corvane://" link. Nothing of the real user's menus, links or settings is read or written.

#include "shell/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace corvane;

namespace {

struct Run {
    int exitCode = -1;
    QString output;
};

// Runs a program to its end while the event loop keeps running.
Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    Run result;
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        result.output = process.errorString();
        return result;
    }
    if (!finished.wait(120000))
        process.kill();
    process.waitForFinished();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

// A home of its own, with a desktop that opens links the generic way and shows nothing.
class ScratchHome {
public:
    ScratchHome()
    {
        QVERIFY(m_dir.isValid());
        for (const char *name : {"home", "runtime", "system/share", "system/config"})
            QVERIFY(QDir(m_dir.path()).mkpath(QString::fromLatin1(name)));
        QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }
    QString home() const { return path(QStringLiteral("home")); }
    QString runtimeDir() const { return path(QStringLiteral("runtime")); }
    // Where `make install` puts the programs unless told otherwise.
    QString defaultPrefix() const { return QDir(home()).filePath(QStringLiteral(".local")); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "DISPLAY", "QT_QPA_PLATFORM",
                                 "QT_QPA_PLATFORMTHEME", "QT_LOGGING_RULES", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "LXQT_SESSION_CONFIG",
                                 "DESKTOP", "TERMINAL"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("XDG_DATA_DIRS"), path(QStringLiteral("system/share")));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), path(QStringLiteral("system/config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + path(QStringLiteral("no-bus")));
        // A desktop without a desktop environment's own tools; its display is one nobody listens
        // on, so the app draws offscreen and a link that finds no handler opens no browser.
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("X-Generic"));
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), path(QStringLiteral("no-display")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("BROWSER"), QStringLiteral("false"));
        return env;
    }

    // Installs the built tree under `prefix` as `make install` does.
    void install(const QString &prefix) const
    {
        const QString script = QDir(qEnvironmentVariable("CORVANE_SOURCE_DIR")).filePath(QStringLiteral("scripts/install"));
        const Run installed = run(script, {qEnvironmentVariable("CORVANE_BUILD_DIR"), prefix}, environment());
        QVERIFY2(installed.exitCode == 0, qPrintable(installed.output));
    }

private:
    QTemporaryDir m_dir;
};

// The Exec line of an installed desktop entry.
QString execLine(const QString &prefix, const QString &entry)
{
    QFile file(QDir(prefix).filePath(QStringLiteral("share/applications/") + entry));
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const auto match = QRegularExpression(QStringLiteral("^Exec=.*$"), QRegularExpression::MultilineOption)
                           .match(QString::fromUtf8(file.readAll()));
    return match.captured();
}

} // namespace

class TestInstallation : public QObject {
    Q_OBJECT

    ScratchHome m_home;

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("CORVANE_BUILD_DIR") && !qEnvironmentVariableIsEmpty("CORVANE_SOURCE_DIR"),
                 "CORVANE_BUILD_DIR and CORVANE_SOURCE_DIR name no build and no source tree");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty(),
                 "xdg-open is missing: scripts/setup installs it");
        m_home.install(m_home.defaultPrefix());
    }

    void xdgOpenHandsALinkToTheRunningApp()
    {
        const QString prefix = m_home.defaultPrefix();
        QCOMPARE(execLine(prefix, QStringLiteral("corvane.desktop")),
                 QStringLiteral("Exec=%1/bin/corvane %u").arg(prefix));
        QCOMPARE(execLine(prefix, QStringLiteral("corvane-widget.desktop")),
                 QStringLiteral("Exec=%1/bin/corvane-widget").arg(prefix));

        // This process stands for the running app; the installed one, started with the link,
        // hands it over here and ends.
        SingleInstance running(m_home.runtimeDir());
        QCOMPARE(running.start(), SingleInstance::Role::primary);
        QSignalSpy links(&running, &SingleInstance::linkReceived);
        const QString link = QStringLiteral("corvane://brand/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        const Run opened = run(QStringLiteral("xdg-open"), {link}, m_home.environment());
        QVERIFY2(opened.exitCode == 0, qPrintable(opened.output));
        QVERIFY(!links.isEmpty() || links.wait(5000));
        QCOMPARE(links.size(), 1);
        QCOMPARE(links.first().first().toString(), link);
    }

    void installedProgramsCarryNoDebugInformation()
    {
        const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
        QVERIFY2(!readelf.isEmpty(), "readelf is missing");
        for (const QString &program : {QStringLiteral("corvane"), QStringLiteral("corvane-widget")}) {
            const QString path = QDir(m_home.defaultPrefix()).filePath(QStringLiteral("bin/") + program);
            const Run sections = run(readelf, {QStringLiteral("--section-headers"), QStringLiteral("--wide"), path},
                                     QProcessEnvironment::systemEnvironment());
            QCOMPARE(sections.exitCode, 0);
            QVERIFY2(sections.output.contains(QStringLiteral(".text")), qPrintable(sections.output));
            QVERIFY2(!sections.output.contains(QStringLiteral(".debug_")), qPrintable(program));
        }
    }

    void bothEntriesAreValidAndNameTheIconInEverySize()
    {
        const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        QVERIFY2(!validate.isEmpty(), "desktop-file-validate is missing: scripts/setup installs it");
        const QDir share(QDir(m_home.defaultPrefix()).filePath(QStringLiteral("share")));
        for (const QString &entry : {QStringLiteral("corvane.desktop"), QStringLiteral("corvane-widget.desktop")}) {
            const QString path = share.filePath(QStringLiteral("applications/") + entry);
            // Not even a hint: an entry the menus could show twice or misfile counts as a fault.
            const Run validated = run(validate, {path}, QProcessEnvironment::systemEnvironment());
            QVERIFY2(validated.exitCode == 0 && validated.output.isEmpty(), qPrintable(validated.output));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(QString::fromUtf8(file.readAll()).split(u'\n').contains(QStringLiteral("Icon=corvane")), qPrintable(entry));
        }

        // Every size of the icon theme from 16 to 512, drawn from the icon artwork: its pale sky
        // in the corner and the sun in the upper right.
        const QDir hicolor(share.filePath(QStringLiteral("icons/hicolor")));
        for (const int size : {16, 22, 24, 32, 48, 64, 96, 128, 256, 512}) {
            const QString path = hicolor.filePath(QStringLiteral("%1x%1/apps/corvane.png").arg(size));
            const QImage icon(path);
            QVERIFY2(!icon.isNull(), qPrintable(path));
            QCOMPARE(icon.size(), QSize(size, size));
            QCOMPARE(icon.pixelColor(0, 0), QColor(214, 234, 248));
            if (size >= 48)
                QCOMPARE(icon.pixelColor(size * 650 / 1024, size * 370 / 1024), QColor(255, 194, 60));
        }
        QFile scalable(hicolor.filePath(QStringLiteral("scalable/apps/corvane.svg")));
        QVERIFY2(scalable.open(QIODevice::ReadOnly), qPrintable(scalable.fileName()));
        const QByteArray svg = scalable.readAll();
        QVERIFY(svg.contains("<svg") && svg.contains("viewBox=\"0 0 1024 1024\""));
    }

    void theProgramIsQuotedOnlyWhereItsPathAsksFor_data()
    {
        // Inside quotes a dollar sign, a double quote and a grave accent are escaped with a
        // backslash, which the file's own rules then double; a percent sign is always doubled.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("written");
        QTest::newRow("percent sign") << "100%" << "100%%";
        QTest::newRow("blank and dollar sign") << "my $apps" << "\"my \\\\$apps";
        QTest::newRow("double quote and grave accent") << "a\"b`c" << "\"a\\\\\"b\\\\`c";
    }

    void theProgramIsQuotedOnlyWhereItsPathAsksFor()
    {
        QFETCH(QString, folder);
        QFETCH(QString, written);
        const QString prefix = m_home.path(folder);
        m_home.install(prefix);
        const bool quoted = written.startsWith(u'"');
        const QString program = m_home.path(written.mid(quoted ? 1 : 0)) + QStringLiteral("/bin/corvane");
        QCOMPARE(execLine(prefix, QStringLiteral("corvane.desktop")),
                 QStringLiteral("Exec=") + (quoted ? u'"' + program + u'"' : program) + QStringLiteral(" %u"));
    }
};

QTEST_GUILESS_MAIN(TestInstallation)
#include "TestInstallation.moc"
