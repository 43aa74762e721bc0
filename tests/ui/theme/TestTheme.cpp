/*
 * Checks that the theme maps visibility to weather conditions and resolves fonts and colours as
 * the views expect. initTestCase registers the bundled fonts and fixes the light appearance before
 * any slot runs, so lookups do not depend on the machine's own fonts or system appearance. The
 * font slots compare what Qt actually resolves (family, style, pixel size and glyph outlines)
 * against the bundled files. The registration slot removes every application font and registers a
 * temporary folder, then registers the bundled fonts again so that later slots find their
 * families.
 */
#include "ui/theme/Condition.h"
#include "ui/theme/Theme.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;

class TestTheme : public QObject {
    Q_OBJECT
private slots:
    // Everything below needs the bundled families registered and colours fixed to the light
    // appearance.
    void initTestCase()
    {
        Theme::registerFonts();
        Theme::setAppearanceOverride(Appearance::light);
    }

    void conditionNamesVisibility_data()
    {
        QTest::addColumn<int>("visibility");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("symbol");
        const QString sun = QStringLiteral("sun.max.fill");
        const QString cloudSun = QStringLiteral("cloud.sun.fill");
        const QString haze = QStringLiteral("sun.haze.fill");
        const QString fog = QStringLiteral("cloud.fog.fill");
        // Each threshold is tested with its neighbour: 70 is the lowest Clear and 69 is already
        // Mostly clear, and likewise 50/49, 30/29 and 10/9.
        QTest::newRow("150") << 150 << "Clear" << sun;
        QTest::newRow("100") << 100 << "Clear" << sun;
        QTest::newRow("70") << 70 << "Clear" << sun;
        QTest::newRow("69") << 69 << "Mostly clear" << cloudSun;
        QTest::newRow("50") << 50 << "Mostly clear" << cloudSun;
        QTest::newRow("49") << 49 << "Hazy" << haze;
        QTest::newRow("30") << 30 << "Hazy" << haze;
        QTest::newRow("29") << 29 << "Foggy" << fog;
        QTest::newRow("10") << 10 << "Foggy" << fog;
        // Everything under 10, negatives included, is Dense fog, which shares its symbol with
        // Foggy.
        QTest::newRow("9") << 9 << "Dense fog" << fog;
        QTest::newRow("0") << 0 << "Dense fog" << fog;
        QTest::newRow("negative") << -20 << "Dense fog" << fog;
    }
    void conditionNamesVisibility()
    {
        QFETCH(int, visibility);
        QFETCH(QString, label);
        QFETCH(QString, symbol);
        const Condition condition(visibility);
        QCOMPARE(condition.label, label);
        QCOMPARE(condition.symbol, symbol);
    }

    void displayFontPicksNearestStaticInstance_data()
    {
        QTest::addColumn<qreal>("size");
        QTest::addColumn<qreal>("weight");
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("pixels");
        QTest::newRow("button 16/700") << 16.0 << 700.0 << "Bold" << 16;
        // 650 lies exactly between SemiBold 600 and Bold 700, so expecting Bold means a tie
        // resolves to the heavier instance.
        QTest::newRow("title 18/650 ties to the heavier") << 18.0 << 650.0 << "Bold" << 18;
        QTest::newRow("600") << 15.0 << 600.0 << "SemiBold" << 15;
        // 740 is 40 from Bold 700 and 60 from ExtraBold 800, so it picks Bold; 760 reverses the
        // distances and picks ExtraBold.
        QTest::newRow("740 nearer bold") << 30.0 << 740.0 << "Bold" << 30;
        QTest::newRow("760 nearer extra bold") << 30.0 << 760.0 << "ExtraBold" << 30;
        // The pixel size equals the asked size at 8 and at 120, so the size is neither clamped nor
        // rounded to some preset.
        QTest::newRow("small size keeps its size") << 8.0 << 700.0 << "Bold" << 8;
        QTest::newRow("large size keeps its size") << 120.0 << 800.0 << "ExtraBold" << 120;
    }
    void displayFontPicksNearestStaticInstance()
    {
        QFETCH(qreal, size);
        QFETCH(qreal, weight);
        QFETCH(QString, style);
        QFETCH(int, pixels);
        const QFont font = Theme::displayFont(size, weight);
        const QFontInfo info(font);
        QCOMPARE(info.family(), QStringLiteral("Bricolage Grotesque"));
        QCOMPARE(info.styleName(), style);
        QCOMPARE(info.pixelSize(), pixels);
    }

    void monospacedFacesAreSelectedByPostScriptName()
    {
        // Checking the style name shows that the PostScript name reaches its own face, and that
        // Medium is not resolved to Regular.
        const QFontInfo regular(Theme::customFont(QStringLiteral("DMMono-Regular"), 11));
        QCOMPARE(regular.family(), QStringLiteral("DM Mono"));
        QCOMPARE(regular.styleName(), QStringLiteral("Regular"));
        QCOMPARE(regular.pixelSize(), 11);
        const QFontInfo medium(Theme::customFont(QStringLiteral("DMMono-Medium"), 13));
        QCOMPARE(medium.family(), QStringLiteral("DM Mono"));
        QCOMPARE(medium.styleName(), QStringLiteral("Medium"));
        QCOMPARE(medium.pixelSize(), 13);
    }

    // Each weight a view asks for is drawn with the font file of that weight, not a neighbour
    // standing in for it (a medium face drawn regular, a semibold one bold).
    void everyWeightInUseRendersWithItsOwnInstance_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("weight");
        // These fonts are built in the data function, so they rely on initTestCase having
        // registered the families already.
        QTest::newRow("text regular") << Theme::textFont(TextStyle::body) << "Inter-Regular.ttf" << 400;
        QTest::newRow("text medium") << Theme::textFont(TextStyle::callout, QFont::Medium) << "Inter-Medium.ttf" << 500;
        QTest::newRow("text semibold") << Theme::textFont(TextStyle::callout, QFont::DemiBold) << "Inter-SemiBold.ttf" << 600;
        QTest::newRow("text bold") << Theme::textFont(TextStyle::headline) << "Inter-Bold.ttf" << 700;
        QTest::newRow("display 600") << Theme::displayFont(22, 600) << "BricolageGrotesque-SemiBold.ttf" << 600;
        QTest::newRow("display 700") << Theme::displayFont(16, 700) << "BricolageGrotesque-Bold.ttf" << 700;
        QTest::newRow("display 800") << Theme::displayFont(30, 800) << "BricolageGrotesque-ExtraBold.ttf" << 800;
        QTest::newRow("mono regular") << Theme::customFont(QStringLiteral("DMMono-Regular"), 11) << "DMMono-Regular.ttf" << 400;
        QTest::newRow("mono medium") << Theme::customFont(QStringLiteral("DMMono-Medium"), 11) << "DMMono-Medium.ttf" << 500;
    }
    void everyWeightInUseRendersWithItsOwnInstance()
    {
        QFETCH(QFont, font);
        QFETCH(QString, file);
        QFETCH(int, weight);
        QFile source(QStringLiteral(":/fonts/") + file);
        QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(file));
        // The pixel size given to the raw font does not matter here, because only its font tables
        // are compared.
        const QRawFont expected(source.readAll(), 12);
        QVERIFY(expected.isValid());
        // The outlines identify the file: every instance has glyphs of its own.
        const QRawFont drawn = QRawFont::fromFont(font);
        // Matching glyf tables prove that the font Qt resolves is that very file, because each
        // instance has outlines of its own.
        QVERIFY2(drawn.fontTable("glyf") == expected.fontTable("glyf"),
                 qPrintable(QStringLiteral("drawn with %1 %2 instead").arg(drawn.familyName(), drawn.styleName())));
        // The reported weight must be the asked one and upright, so a synthetic bold or slant
        // cannot pass.
        QCOMPARE(QFontInfo(font).weight(), weight);
        QCOMPARE(QFontInfo(font).italic(), false);
    }

    void emphasisUsesTheTextFamilysItalic()
    {
        QFont font = Theme::textFont(TextStyle::body);
        font.setItalic(true);
        QFile source(QStringLiteral(":/fonts/Inter-Italic.ttf"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        // Emphasis must use the bundled Inter italic file's outlines, not a slanted regular.
        QVERIFY(QRawFont::fromFont(font).fontTable("glyf") == QRawFont(source.readAll(), 12).fontTable("glyf"));
    }

    // Registration takes the top-level .ttf files only and skips the ones that do not load; with
    // the display family missing, the display font is the bold system font of the asked size.
    void registrationSkipsBadFilesAndDisplayFontFallsBack()
    {
        // A display font asked for before stands for the fonts registered then, not after.
        QCOMPARE(QFontInfo(Theme::displayFont(22, 700)).family(), QStringLiteral("Bricolage Grotesque"));
        // After this, only the files of the temporary folder can provide fonts.
        QVERIFY(QFontDatabase::removeAllApplicationFonts());
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("nested")));
        QVERIFY(QFile::copy(QStringLiteral(":/fonts/DMMono-Regular.ttf"), dir.filePath(QStringLiteral("mono.ttf"))));
        // The display family sits only in a subfolder, so it must stay unregistered; that is what
        // forces the fallback below.
        QVERIFY(QFile::copy(QStringLiteral(":/fonts/BricolageGrotesque-Bold.ttf"), dir.filePath(QStringLiteral("nested/display.ttf"))));
        QFile broken(dir.filePath(QStringLiteral("broken.ttf")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // A .ttf that is not a font must be skipped without stopping registration of the others.
        broken.write("not a font");
        broken.close();

        Theme::registerFonts(dir.path());
        QVERIFY(QFontDatabase::hasFamily(QStringLiteral("DM Mono")));
        QVERIFY(!QFontDatabase::hasFamily(QStringLiteral("Bricolage Grotesque")));

        // With the family gone, the fallback keeps the asked size of 22 pixels and bold weight
        // from another family.
        const QFont fallback = Theme::displayFont(22, 700);
        QVERIFY(QFontInfo(fallback).family() != QStringLiteral("Bricolage Grotesque"));
        QCOMPARE(fallback.weight(), QFont::Bold);
        QCOMPARE(fallback.pixelSize(), 22);

        // Puts the bundled fonts back, so a display font asked for now resolves to its family
        // again and the slots after this one are unaffected.
        QVERIFY(QFontDatabase::removeAllApplicationFonts());
        Theme::registerFonts();
        QCOMPARE(QFontInfo(Theme::displayFont(22, 700)).family(), QStringLiteral("Bricolage Grotesque"));
    }

    void colorsResolveForTheAppearanceDrawn()
    {
        // In dark, ink turns light while fixedInk keeps the dark value that light ink has, so it
        // reads the same in both appearances.
        Theme::setAppearanceOverride(Appearance::dark);
        QCOMPARE(Theme::ink.color(), QColor(234, 242, 248));
        // Amber matches sun only in dark; in light it is its own darker colour, checked below.
        QCOMPARE(Theme::amber.color(), Theme::sun.color());
        QCOMPARE(Theme::fixedInk.color(), QColor(27, 42, 56));
        // A colour asked for with an opacity carries it as alpha: 0.35 × 255 = 89.25, which rounds
        // to 89.
        QCOMPARE(Theme::fog.color(0.35).alpha(), qRound(0.35 * 255));
        QCOMPARE(Theme::palette().color(QPalette::Window), QColor(15, 26, 36));
        // Ending in light both checks the light values and restores the appearance set by
        // initTestCase.
        Theme::setAppearanceOverride(Appearance::light);
        QCOMPARE(Theme::ink.color(), QColor(27, 42, 56));
        QCOMPARE(Theme::night.color(), QColor(27, 42, 56));
        QCOMPARE(Theme::amber.color(), QColor(154, 91, 0));
        QCOMPARE(Theme::palette().color(QPalette::Window), QColor(234, 244, 251));
    }
};

QTEST_MAIN(TestTheme)
#include "TestTheme.moc"
