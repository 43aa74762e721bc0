// The widget program's command line, and its drawings of each size through the built program.

#include "common/Renders.h"
#include "ui/glance/ForecastTile.h"
#include "widget/WidgetCommand.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;

// Checks the parser in-process, then runs the built widget program as a child process to check its
// exit codes and the PNGs it draws.
class TestWidgetCommand : public QObject {
    Q_OBJECT

    QString m_program;
    // Folder where the drawn PNGs are left for a person to look at.
    QDir m_out;
    // Temporary home shared by every run, so the program's settings and data stay out of the real
    // user's folders.
    QTemporaryDir m_home;

    // Runs the program with `arguments` in a home of its own; its exit code, output and errors.
    std::tuple<int, QString, QString> run(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("share")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        // A drawing picks its platform itself.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        process.setProcessEnvironment(env);
        process.start(m_program, arguments);
        // After 60 seconds the run counts as failed, with -1 and a message in place of its output,
        // so a hung program cannot stall the suite.
        if (!process.waitForFinished(60000))
            return {-1, QString(), QStringLiteral("did not finish")};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

private slots:
    void initTestCase()
    {
        // The program's path comes from the environment; an unset variable gives an empty path,
        // which fails this check, and the message prints the path.
        m_program = qEnvironmentVariable("CORVANE_WIDGET_PROGRAM");
        QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program));
        m_out = testing::renderFolder();
        QVERIFY(m_out.exists());
    }

    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("parsed"); // the command's fields, or the error
        // "-" stands for an absent optional field, and 0 or 1 for a flag.
        QTest::newRow("nothing") << QStringList{} << "family - preview 0 snapshot - render - dark 0";
        QTest::newRow("a size") << QStringList{"--family", "small"} << "family small preview 0 snapshot - render - dark 0";
        QTest::newRow("preview") << QStringList{"--preview", "--family=large"}
                                 << "family large preview 1 snapshot - render - dark 0";
        // Options come in any order; --render takes the size and the file as its next two
        // arguments.
        QTest::newRow("drawing") << QStringList{"--render", "large", "out.png", "--snapshot", "s.json", "--dark"}
                                 << "family large preview 0 snapshot s.json render out.png dark 1";
        QTest::newRow("unknown size") << QStringList{"--family", "huge"}
                                      << "There is no widget size \u201Chuge\u201D; use small, medium or large.";
        QTest::newRow("drawing without a file") << QStringList{"--render", "small"}
                                                << "--render takes a size and one PNG file, as in --render medium widget.png.";
        QTest::newRow("drawing in an unknown size") << QStringList{"--render", "wide", "out.png"}
                                                    << "There is no widget size \u201Cwide\u201D; use small, medium or large.";
        QTest::newRow("stray argument") << QStringList{"widget.png"} << "Unexpected argument \u201Cwidget.png\u201D.";
        QTest::newRow("unknown option") << QStringList{"--colour"} << "Unknown option 'colour'.";
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, parsed);
        // The program name goes in front as the first argument, as on a real command line.
        const auto result = WidgetCommand::parse(QStringList{QStringLiteral("corvane-widget")} + arguments);
        // A parse error is compared to the expected text as it is, and the row ends there.
        if (const QString *error = std::get_if<QString>(&result)) {
            QCOMPARE(*error, parsed);
            return;
        }
        const WidgetCommand &c = std::get<WidgetCommand>(result);
        // Formats the fields the way the rows are written. The two-string arg fills %3 and %4 in
        // one call; the "drawing" row gives "family large preview 0 snapshot s.json render out.png
        // dark 1".
        QCOMPARE(QStringLiteral("family %1 preview %2 snapshot %3 render %4 dark %5")
                     .arg(c.family ? familyName(*c.family) : QStringLiteral("-"))
                     .arg(int(c.preview))
                     .arg(c.snapshotFile.value_or(QStringLiteral("-")), c.renderFile.value_or(QStringLiteral("-")))
                     .arg(int(c.dark)),
                 parsed);
    }

    void badArgumentsEndTheProgramWithTheirError()
    {
        const auto [code, out, err] = run({QStringLiteral("--family"), QStringLiteral("huge")});
        // Bad arguments exit with code 2 and print the parse error to standard error.
        QCOMPARE(code, 2);
        QCOMPARE(err.trimmed(), QStringLiteral("There is no widget size \u201Chuge\u201D; use small, medium or large."));
        const auto [helpCode, help, helpErr] = run({QStringLiteral("--help")});
        // --help exits with code 0 and writes its usage text to standard output.
        QCOMPARE(helpCode, 0);
        QVERIFY2(help.startsWith(QStringLiteral("Usage: corvane-widget")), qPrintable(help));
    }

    // Each size of the sample and of the empty forecast, light and dark, drawn headless by the
    // program into build/ui-renders for a person to look at.
    void rendersEachSize_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("sample");
        QTest::addColumn<bool>("dark");
        // Twelve rows: three sizes, each as sample or empty, each light or dark. Row names read
        // like "medium empty dark".
        for (const char *family : {"small", "medium", "large"}) {
            for (bool sample : {true, false}) {
                for (bool dark : {false, true})
                    QTest::addRow("%s%s%s", family, sample ? "" : " empty", dark ? " dark" : "") << family << sample << dark;
            }
        }
    }
    void rendersEachSize()
    {
        QFETCH(QString, family);
        QFETCH(bool, sample);
        QFETCH(bool, dark);
        // For that row the name is forecast-widget-view-medium-empty-dark.png.
        const QString name = QStringLiteral("forecast-widget-view-") + family + (sample ? QString() : QStringLiteral("-empty"))
            + (dark ? QStringLiteral("-dark") : QString()) + QStringLiteral(".png");
        const QString path = m_out.filePath(name);
        // Removes the file left by an earlier run, so a run that writes nothing cannot pass on a
        // stale image.
        QFile::remove(path);
        QStringList arguments{QStringLiteral("--render"), family, path};
        // The sample comes from --preview. The empty forecast comes from --snapshot pointing at a
        // file never created, which reads as no forecast.
        arguments << (sample ? QStringList{QStringLiteral("--preview")}
                             : QStringList{QStringLiteral("--snapshot"), m_home.filePath(QStringLiteral("missing.json"))});
        if (dark)
            arguments << QStringLiteral("--dark");
        const auto [code, out, err] = run(arguments);
        QVERIFY2(code == 0, qPrintable(err));
        // Standard output must be exactly one line naming the written path.
        QCOMPARE(out, QStringLiteral("wrote ") + path + QLatin1Char('\n'));

        const QImage image(path);
        const QSize tile = ForecastTile::tileSize(*parseFamily(family));
        // The image is drawn at twice the tile's size in each direction; a tile of W by H gives a
        // 2W by 2H image.
        QCOMPARE(image.size(), tile * 2);
        // Transparent outside the rounded corner, the night colour inside the margin.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        const QColor night = dark ? Theme::night.dark() : Theme::night.light();
        // Samples 4 pixels in from the middle of the top edge and of the left edge, both inside
        // the margin.
        QCOMPARE(image.pixelColor(image.width() / 2, 4), night);
        QCOMPARE(image.pixelColor(4, image.height() / 2), night);
        // Something is drawn on it: white text.
        bool white = false;
        // Checks every other pixel in each direction and stops at the first white one.
        for (int y = 0; y < image.height() && !white; y += 2) {
            for (int x = 0; x < image.width() && !white; x += 2)
                white = image.pixelColor(x, y) == QColor(Qt::white);
        }
        QVERIFY(white);
    }
};

// A full application object, unlike the provider test, because this file uses ForecastTile and
// Theme.
QTEST_MAIN(TestWidgetCommand)
#include "TestWidgetCommand.moc"
