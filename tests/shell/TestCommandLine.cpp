/*
 * Table-driven checks of how CommandLine turns a program's argument list into at most one run
 * mode, with an optional value and the dark and on-device switches, and how it finds the link of
 * an ordinary launch. Each row of the data slot is fed through QFETCH into one comparison slot,
 * which calls CommandLine::select and compares every field of its answer. Two further slots pin
 * down that select matches the program path like any other argument, while link skips it.
 */
#include "shell/CommandLine.h"

#include <QTest>

using namespace corvane;

// Registering the optional Mode is what lets it be a QTest column and be read back by QFETCH.
Q_DECLARE_METATYPE(std::optional<CommandLine::Mode>)

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void selectsTheFirstRecognisedFlag_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<std::optional<CommandLine::Mode>>("mode");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("onDevice");

        using M = CommandLine::Mode;
        // Every row gets a program path in front so the list looks like a real argv; value
        // defaults to empty, dark and onDevice to false.
        const auto row = [](const char *name, QStringList arguments, std::optional<M> mode, QString value = {},
                            bool dark = false, bool onDevice = false) {
            arguments.prepend(QStringLiteral("/usr/bin/corvane"));
            QTest::newRow(name) << arguments << mode << value << dark << onDevice;
        };
        row("an ordinary launch", {}, std::nullopt);
        row("a link alone", {"corvane://brand/4F1C1C2A-1111-4222-8333-944455556666"}, std::nullopt);
        row("self-test before a render with its path", {"--render-sample", "out.png", "--self-test"}, M::selfTest);
        row("render-sample last gives way to the widget check", {"--widget-check", "--render-sample"},
            M::widgetCheck);
        row("render-sample last and alone starts the app", {"--render-sample"}, std::nullopt);
        row("dark alone starts the app", {"--dark"}, std::nullopt);
        row("on-device alone starts the app", {"--on-device"}, std::nullopt);
        // The value is simply the next argument, so "--dark" becomes the render path, and dark
        // still reads true.
        row("a value that begins with two hyphens", {"--render-sample", "--dark"}, M::renderSample,
            QStringLiteral("--dark"), true);
        row("only the first occurrence counts", {"--research", "https://a.example", "--research"}, M::research,
            QStringLiteral("https://a.example"));
        row("a repeated flag is the first one's value", {"--research", "--research", "site"}, M::research,
            QStringLiteral("--research"));
        row("a later occurrence does not rescue the first", {"--render-views", "--render-icon", "icon.png"},
            M::renderViews, QStringLiteral("--render-icon"));
        // "--probe-apple" comes last yet wins over "--render-icon", so precedence follows
        // CommandLine's own order of flags, not the list's.
        row("the table order, not the argument order", {"--render-icon", "i.png", "--probe-apple"}, M::probeOnDevice);
        row("research reads on-device anywhere", {"--on-device", "--research", "example.com"}, M::research,
            QStringLiteral("example.com"), false, true);
        row("render-views with dark", {"--render-views", "shots", "--dark"}, M::renderViews, QStringLiteral("shots"),
            true);
        row("flags compare whole and case-sensitively", {"--Self-Test", "--widget-check=1", "-self-test"},
            std::nullopt);
        row("a flag's value is not itself a flag", {"--research", "--widget-check"}, M::widgetCheck);
    }

    void selectsTheFirstRecognisedFlag()
    {
        QFETCH(QStringList, arguments);
        QFETCH(std::optional<CommandLine::Mode>, mode);
        QFETCH(QString, value);
        QFETCH(bool, dark);
        QFETCH(bool, onDevice);

        // Presence is compared first, so a row expecting no mode ends here without dereferencing
        // an empty answer.
        const auto selected = CommandLine::select(arguments);
        QCOMPARE(selected.has_value(), mode.has_value());
        if (!selected)
            return;
        QCOMPARE(selected->mode, *mode);
        QCOMPARE(selected->value, value);
        QCOMPARE(selected->dark, dark);
        QCOMPARE(selected->onDevice, onDevice);
    }

    void theProgramPathIsAnArgumentLikeAnyOther()
    {
        // The whole list is matched, the program's path included.
        const auto selected = CommandLine::select({QStringLiteral("--widget-check")});
        QVERIFY(selected);
        QCOMPARE(selected->mode, CommandLine::Mode::widgetCheck);
    }

    void findsTheFirstLinkOfAnOrdinaryLaunch()
    {
        // The scheme matches whatever its case, "-x" is passed over, and only the first link is
        // returned.
        QCOMPARE(CommandLine::link({QStringLiteral("corvane"), QStringLiteral("-x"), QStringLiteral("CORVANE://a"),
                                    QStringLiteral("corvane://b")}),
                 std::optional<QString>(QStringLiteral("CORVANE://a")));
        // A lone link is read as the program path, unlike select, which matches the first argument
        // too.
        QCOMPARE(CommandLine::link({QStringLiteral("corvane://program-path")}), std::nullopt);
    }
};

// The cases run under a QCoreApplication; the parsing needs no display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "TestCommandLine.moc"
