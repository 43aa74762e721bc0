// The desktop widget's views: what each size shows of a snapshot, where it links, and how its
// parts fit inside it.

#include "analysis/Bidi.h"
#include "common/GlanceTexts.h"
#include "common/Renders.h"
#include "ui/Rendering.h"
#include "ui/glance/EmptyForecast.h"
#include "ui/glance/ForecastTile.h"
#include "ui/glance/ForecastWidgetView.h"
#include "ui/glance/LargeForecast.h"
#include "ui/glance/WidgetSparkline.h"
#include "ui/theme/ConditionIcon.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <climits>
#include <functional>
#include <memory>

// Qt Test cases that build widget snapshots in code, show a forecast widget view at each family
// size, and check the texts it shows, the links it emits, what assistive tools read, its focus
// rings and its drawn pixels. Anonymous-namespace helpers make a brand with chosen values, wrap
// brands in a snapshot with a fixed generation time, and lay a view out at its family's content
// size. The test slots then read the view back through the shared glance-text helpers, child
// lookups by object name, accessibility interfaces and rendered images. initTestCase fixes fonts,
// appearance and locale first, and the expected strings depend on that. These metatype
// declarations let QFETCH columns and QVariant carry optional ints, families, fog lists and whole
// snapshots.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(corvane::WidgetFamily)
Q_DECLARE_METATYPE(QList<corvane::WidgetSnapshot::Fog>)
Q_DECLARE_METATYPE(corvane::WidgetSnapshot)

using namespace corvane;
using corvane::testing::glanceText;
using corvane::testing::glanceTexts;

namespace {

using Fog = WidgetSnapshot::Fog;

// Each call draws a fresh random id, so two brands made here never share a link. Visibility
// defaults to 50, change and check time to absent, and the trend is always three rising values.
WidgetSnapshot::Brand brand(const QString &name, std::optional<int> visibility = 50, std::optional<int> change = std::nullopt,
                            QList<Fog> fog = {}, std::optional<QDateTime> checkedAt = std::nullopt)
{
    WidgetSnapshot::Brand b;
    b.id = QUuid::createUuid();
    b.brand = name;
    b.assistant = QStringLiteral("ChatGPT");
    b.visibility = visibility;
    b.change = change;
    b.trend = {40, 45, 50};
    b.fog = std::move(fog);
    b.checkedAt = checkedAt;
    return b;
}

// The generation time is fixed at noon UTC, so nothing in the snapshot depends on when the test
// runs.
WidgetSnapshot snapshotOf(QList<WidgetSnapshot::Brand> brands)
{
    WidgetSnapshot s;
    s.generatedAt = QDateTime(QDate(2026, 10, 1), QTime(12, 0), Qt::UTC);
    s.brands = std::move(brands);
    return s;
}

// The view of a family at its size, laid out on screen.
std::unique_ptr<ForecastWidgetView> shown(const WidgetSnapshot &snapshot, WidgetFamily family, bool links = true)
{
    // Sizing to contentSize before showing makes child layouts match what the family really gets.
    // A view that is never exposed only logs a warning, so the assertions still run and report
    // what went wrong.
    auto view = std::make_unique<ForecastWidgetView>(snapshot, family, links);
    view->resize(ForecastWidgetView::contentSize(family));
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        qWarning("the view was not exposed");
    return view;
}

} // namespace

// Each slot builds its own views, so no widget state carries from one case to the next. Only the
// default locale is changed globally, and every slot that changes it puts English (United States)
// back.
class TestForecastWidgetView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Fonts, a forced light appearance and the English (United States) locale fix the metrics,
        // colours, number formats and times that the expected strings and pixels below assume.
        Theme::registerFonts();
        Theme::setAppearanceOverride(Appearance::light);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void changeText_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "No change";
        QTest::newRow("rise") << 6 << "\u25B2 6 on last check";
        QTest::newRow("drop") << -12 << "\u25BC 12 on last check";
        // The magnitude of INT_MIN does not fit in an int, so this row checks that the text still
        // shows 2147483648 with a down triangle rather than a negated, overflowed value.
        QTest::newRow("smallest number") << INT_MIN << "\u25BC 2147483648 on last check";
    }
    void changeText()
    {
        QFETCH(int, change);
        QFETCH(QString, text);
        QCOMPARE(corvane::changeText(change), text);
    }

    void brandValues_data()
    {
        QTest::addColumn<std::optional<int>>("visibility");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("symbol");
        // With no visibility, a dash replaces the percentage. Zero is still a number and gets its
        // own label, but both share the fog symbol.
        QTest::newRow("no forecast") << std::optional<int>() << "\u2013" << "No forecast yet" << "cloud.fog.fill";
        QTest::newRow("zero") << std::optional<int>(0) << "0%" << "Dense fog" << "cloud.fog.fill";
        QTest::newRow("mostly clear") << std::optional<int>(58) << "58%" << "Mostly clear" << "cloud.sun.fill";
        QTest::newRow("clear") << std::optional<int>(70) << "70%" << "Clear" << "sun.max.fill";
    }
    void brandValues()
    {
        QFETCH(std::optional<int>, visibility);
        QFETCH(QString, shown);
        QFETCH(QString, label);
        QFETCH(QString, symbol);
        // The leading :: reaches the namespace helper, because the fetched QString named shown
        // hides it inside this slot.
        const auto view = ::shown(snapshotOf({brand(QStringLiteral("Acme"), visibility, 0)}), WidgetFamily::small);
        // The small view shows exactly four runs in order: header with the brand isolated, value,
        // condition label and change text.
        QCOMPARE(glanceTexts(view.get()),
                 (QStringList{QStringLiteral("\u2068Acme\u2069 \u00B7 ChatGPT"), shown, label, QStringLiteral("No change")}));
        // findChild takes the first ConditionIcon, which is enough here because the small view is
        // expected to hold just one.
        QCOMPARE(view->findChild<ConditionIcon *>()->condition().symbol, symbol);
    }

    // A drop of 10 points is news, one of 9 is not.
    void fallingIsADropOfTenOrMore_data()
    {
        QTest::addColumn<std::optional<int>>("change");
        QTest::addColumn<bool>("falling");
        QTest::newRow("-10") << std::optional<int>(-10) << true;
        QTest::newRow("-9") << std::optional<int>(-9) << false;
        QTest::newRow("0") << std::optional<int>(0) << false;
        QTest::newRow("absent") << std::optional<int>() << false;
    }
    void fallingIsADropOfTenOrMore()
    {
        QFETCH(std::optional<int>, change);
        QFETCH(bool, falling);
        const WidgetSnapshot snapshot = snapshotOf({brand(QStringLiteral("Acme"), 40, change)});

        const auto small = shown(snapshot, WidgetFamily::small);
        const TextBlock *changeRun = glanceText(small.get(), QStringLiteral("change"));
        // The change run exists only when the brand has a change value, so the absent row expects
        // no run at all.
        QCOMPARE(changeRun != nullptr, change.has_value());
        if (changeRun) {
            // Falling swaps both colour and weight: -10 gets the sun colour at Medium, while -9
            // and 0 stay cloud at Regular.
            QCOMPARE(changeRun->color(), falling ? Theme::sun : Theme::cloud);
            QCOMPARE(changeRun->font().styleName(), falling ? QStringLiteral("Medium") : QStringLiteral("Regular"));
        }

        const auto large = shown(snapshot, WidgetFamily::large);
        QCOMPARE(glanceText(large.get(), QStringLiteral("conditionLabel"))->color(), falling ? Theme::sun : Theme::cloud);
        // The row lies on the sun at 0.16 when falling, on faint white otherwise.
        QWidget *row = large->findChild<QWidget *>(QStringLiteral("row"));
        // The row is drawn alone on the night colour, so its semi-transparent fill can be compared
        // with that fill composited over night at the row's horizontal middle, 2 pixels from its
        // top.
        const QImage image = corvane::testing::renderOn(*row, row->size(), Theme::night.color());
        const QColor fill = falling ? Theme::sun.color(0.16) : QColor::fromRgbF(1, 1, 1, 0.06);
        COMPARE_PIXEL(image, row->width() / 2, 2, corvane::testing::over(fill, Theme::night.color()));
    }

    void linksNameTheBrandInUpperCase()
    {
        const QUuid id(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
        // The link puts the id in upper case with no braces after the brand path, whatever case
        // the id was parsed from.
        QCOMPARE(brandLink(id).toString(), QStringLiteral("corvane://brand/0F8FAD5B-D9CB-469F-A165-70867728950E"));
    }

    // Small and medium link as a whole to the first brand, whatever the links setting; large links
    // row by row, and only with links on.
    void clicksOpenTheLinkedBrand_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<bool>("links");
        QTest::newRow("small") << WidgetFamily::small << false;
        QTest::newRow("medium") << WidgetFamily::medium << false;
        QTest::newRow("large with links") << WidgetFamily::large << true;
        QTest::newRow("large without links") << WidgetFamily::large << false;
    }
    void clicksOpenTheLinkedBrand()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(bool, links);
        // Two brands with distinct random ids show whether a click opens the first brand or the
        // row's own brand.
        const WidgetSnapshot snapshot = snapshotOf({brand(QStringLiteral("First")), brand(QStringLiteral("Second"))});
        const auto view = shown(snapshot, family, links);
        QSignalSpy opened(view.get(), &ForecastWidgetView::linkActivated);
        QList<QUrl> expected;
        if (family == WidgetFamily::large) {
            // Rows are found by the object name "row", and exactly two appear because both brands
            // fit in the large size.
            const QList<QWidget *> rows = view->findChildren<QWidget *>(QStringLiteral("row"));
            QCOMPARE(rows.size(), 2);
            for (QWidget *row : rows)
                QTest::mouseClick(view.get(), Qt::LeftButton, {}, row->mapTo(view.get(), row->rect().center()));
            // The heading is no link.
            QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(5, 5));
            if (links)
                expected = {brandLink(snapshot.brands[0].id), brandLink(snapshot.brands[1].id)};
        } else {
            // Opposite corners of a small or medium view both open the first brand, so two
            // identical URLs are expected even with links set to false.
            for (QPoint at : {QPoint(5, 5), QPoint(view->width() - 5, view->height() - 5)})
                QTest::mouseClick(view.get(), Qt::LeftButton, {}, at);
            expected = {brandLink(snapshot.brands[0].id), brandLink(snapshot.brands[0].id)};
        }
        QList<QUrl> got;
        // Each spy entry holds the signal's arguments, and the first one is the URL.
        for (const QList<QVariant> &signal : opened)
            got.append(signal.at(0).toUrl());
        QCOMPARE(got, expected);
    }

    // Assistive tools meet each link of the widget as a link named for its brand and forecast, and
    // open it by pressing it, as a click does; no name they read holds the invisible isolates.
    void assistiveToolsOpenEachLink_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<QString>("text");
        QTest::newRow("small") << WidgetFamily::small << QStringLiteral("First \u00B7 ChatGPT");
        QTest::newRow("medium") << WidgetFamily::medium << QStringLiteral("Visible instead: Rival");
        QTest::newRow("large") << WidgetFamily::large << QStringLiteral("FOG WARNING \u00B7 FIRST");
    }
    void assistiveToolsOpenEachLink()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(QString, text);
        // The first brand has a rise and a fog naming one rival, and the second falls by 12. The
        // medium row expects the rival line without isolates, and the large row expects the
        // upper-cased fog title.
        const WidgetSnapshot snapshot = snapshotOf(
            {brand(QStringLiteral("First"), 58, 6, {Fog{QStringLiteral("Best CRM?"), {QStringLiteral("Rival")}}}),
             brand(QStringLiteral("Second"), 20, -12)});
        const auto view = shown(snapshot, family);
        // The large view exposes each row as its own accessible link, while the other sizes expose
        // the whole view as one.
        const QList<QWidget *> links = family == WidgetFamily::large
            ? view->findChildren<QWidget *>(QStringLiteral("row"))
            : QList<QWidget *>{view.get()};
        QCOMPARE(links.size(), family == WidgetFamily::large ? 2 : 1);
        QSignalSpy opened(view.get(), &ForecastWidgetView::linkActivated);
        for (qsizetype i = 0; i < links.size(); ++i) {
            const WidgetSnapshot::Brand &linked = snapshot.brands[i];
            QAccessibleInterface *link = QAccessible::queryAccessibleInterface(links[i]);
            QVERIFY(link);
            QCOMPARE(link->role(), QAccessible::Link);
            // The accessible name joins brand, visibility text and condition label with commas,
            // built from the same helpers the view uses so the formats cannot drift apart.
            QCOMPARE(link->text(QAccessible::Name),
                     linked.brand + QStringLiteral(", ") + visibilityText(linked) + QStringLiteral(", ")
                         + conditionLabel(linked));
            QAccessibleActionInterface *actions = link->actionInterface();
            QVERIFY(actions);
            QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
            // Pressing through accessibility must emit linkActivated once per link, so after link
            // i the spy holds i + 1 entries and the last one names that brand.
            actions->doAction(QAccessibleActionInterface::pressAction());
            QCOMPARE(opened.size(), i + 1);
            QCOMPARE(opened.last().at(0).toUrl(), brandLink(linked.id));
        }

        QStringList names;
        // A std::function lets the lambda call itself, walking the accessibility tree depth first
        // and collecting every node's name.
        const std::function<void(QAccessibleInterface *)> read = [&](QAccessibleInterface *element) {
            names.append(element->text(QAccessible::Name));
            for (int i = 0; i < element->childCount(); ++i)
                read(element->child(i));
        };
        read(QAccessible::queryAccessibleInterface(view.get()));
        QVERIFY2(names.contains(text), qPrintable(names.join(u'|')));
        for (const QString &name : names)
            QVERIFY2(!name.contains(QChar(0x2068)) && !name.contains(QChar(0x2069)), qPrintable(name));
    }

    void withoutBrandsEverySizeInvitesToOpenTheApp_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::newRow("small") << WidgetFamily::small;
        QTest::newRow("medium") << WidgetFamily::medium;
        QTest::newRow("large") << WidgetFamily::large;
    }
    void withoutBrandsEverySizeInvitesToOpenTheApp()
    {
        QFETCH(WidgetFamily, family);
        const auto view = shown(snapshotOf({}), family);
        QVERIFY(view->findChild<EmptyForecast *>());
        // Every size shows the same single invitation text, whatever the family.
        QCOMPARE(glanceTexts(view.get()), QStringList{QStringLiteral("Open Corvane to start a forecast.")});
        // An empty snapshot gives no brand to link to, so linkAt finds nothing even inside the
        // view.
        QVERIFY(!view->linkAt(QPoint(10, 10)));
    }

    void smallAndMediumShowTheFirstBrandOnly()
    {
        const WidgetSnapshot snapshot = snapshotOf({brand(QStringLiteral("First")), brand(QStringLiteral("Second"))});
        for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium}) {
            const QStringList texts = glanceTexts(shown(snapshot, family).get());
            // The first text is the header, and it must start with the first brand wrapped in
            // isolate marks. The second brand may not appear anywhere.
            QVERIFY2(texts.first().startsWith(QStringLiteral("\u2068First\u2069")), qPrintable(texts.join(u'|')));
            QVERIFY2(!texts.join(u'|').contains(QStringLiteral("Second")), qPrintable(texts.join(u'|')));
        }
    }

    void mediumListsUpToThreeFogWarnings_data()
    {
        QTest::addColumn<QList<Fog>>("fog");
        QTest::addColumn<QStringList>("column");
        // With no fog the column shows its title and one sentence naming the brand in isolates.
        QTest::newRow("none") << QList<Fog>{}
                              << QStringList{"FOG WARNINGS", "None. Every prompt names \u2068Acme\u2069."};
        // Five warnings go in but only the first three come out, each as a prompt line followed by
        // a line listing the isolated rivals joined with commas.
        QList<Fog> five;
        for (int i = 1; i <= 5; ++i)
            five.append(Fog{QStringLiteral("prompt %1").arg(i), {QStringLiteral("Rival"), QStringLiteral("Other")}});
        QTest::newRow("five") << five
                              << QStringList{"FOG WARNINGS", "prompt 1", "Visible instead: \u2068Rival\u2069, \u2068Other\u2069", "prompt 2",
                                             "Visible instead: \u2068Rival\u2069, \u2068Other\u2069", "prompt 3", "Visible instead: \u2068Rival\u2069, \u2068Other\u2069"};
        // A fog with no rival names gives only its prompt line, with no empty "Visible instead"
        // line.
        QTest::newRow("without names") << QList<Fog>{Fog{QStringLiteral("lonely prompt"), {}}}
                                       << QStringList{"FOG WARNINGS", "lonely prompt"};
    }
    void mediumListsUpToThreeFogWarnings()
    {
        QFETCH(QList<Fog>, fog);
        QFETCH(QStringList, column);
        const auto view = shown(snapshotOf({brand(QStringLiteral("Acme"), 40, 2, fog)}), WidgetFamily::medium);
        const QStringList texts = glanceTexts(view.get());
        // The reading column comes first at each height; the fog column is what remains.
        QStringList fogColumn;
        for (const QString &t : texts) {
            // These four strings are the reading column for visibility 40 and change 2. Filtering
            // them out by value leaves the fog column in order.
            if (!QStringList{"\u2068Acme\u2069 \u00B7 ChatGPT", "40%", "Hazy", "\u25B2 2 on last check"}.contains(t))
                fogColumn.append(t);
        }
        QCOMPARE(fogColumn, column);
    }

    void largeShowsFourRowsAndTheFirstFogOfAnyBrand()
    {
        QList<WidgetSnapshot::Brand> brands;
        // Visibilities run from 10 to 60 in steps of 10, so each brand's value is distinct.
        for (int i = 1; i <= 6; ++i)
            brands.append(brand(QStringLiteral("Brand %1").arg(i), 10 * i));
        // Only the sixth brand has fog, and the large view shows just four rows. The fog card
        // still names it, so the card searches every brand, not just the shown rows.
        brands[5].fog = {Fog{QStringLiteral("Best tool"), {QStringLiteral("Rival")}}};
        const auto view = shown(snapshotOf(brands), WidgetFamily::large);
        QStringList names;
        for (QWidget *row : view->findChildren<QWidget *>(QStringLiteral("row")))
            names.append(glanceText(row, QStringLiteral("brand"))->text());
        QCOMPARE(names, (QStringList{"Brand 1", "Brand 2", "Brand 3", "Brand 4"}));
        // The title upper-cases the brand inside its isolates, and the fog line quotes the
        // isolated prompt and then names the isolated rival.
        QCOMPARE(glanceText(view.get(), QStringLiteral("fogTitle"))->text(), QStringLiteral("FOG WARNING \u00B7 \u2068BRAND 6\u2069"));
        QCOMPARE(glanceText(view.get(), QStringLiteral("fogLine"))->text(),
                 QStringLiteral("\u201C\u2068Best tool\u2069\u201D: \u2068Rival\u2069 visible instead."));
    }

    void fogCardWithoutNamesQuotesOnlyThePrompt()
    {
        // fogWarning returns an optional pair whose second member is the line. Without rival names
        // the line is only the quoted, isolated prompt.
        const auto warning = fogWarning(snapshotOf({brand(QStringLiteral("Acme"), 40, 0, {Fog{QStringLiteral("p"), {}}})}));
        QVERIFY(warning);
        QCOMPARE(warning->second, QStringLiteral("\u201C\u2068p\u2069\u201D"));
        // A snapshot with no fog anywhere yields an empty optional, so the large view can leave
        // the card out.
        QVERIFY(!fogWarning(snapshotOf({brand(QStringLiteral("Acme"))})));
    }

    void headerNamesTheLatestCheck()
    {
        // Local clock times are turned into UTC for storage, so checkedText must convert back to
        // local time when it writes them.
        const auto local = [](int hour, int minute) { return QDateTime(QDate(2026, 10, 1), QTime(hour, minute)).toUTC(); };
        // No brand has a check time, so the text is empty rather than a placeholder.
        QCOMPARE(checkedText(snapshotOf({brand(QStringLiteral("A")), brand(QStringLiteral("B"))})), QString());
        const WidgetSnapshot checked = snapshotOf({brand(QStringLiteral("A"), 40, 0, {}, local(9, 5)),
                                                   brand(QStringLiteral("B"), 40, 0, {}, local(15, 42)),
                                                   brand(QStringLiteral("C"))});
        // Of 9:05 and 15:42, the latest wins, and the brand without a check time is skipped.
        QCOMPARE(checkedText(checked), QStringLiteral("checked 3:42 PM"));
        // A locale whose short time carries seconds still shows hour and minute.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(checkedText(checked), QStringLiteral("checked 15:42"));
        // English (United States) is restored before showing the view, so the heading text below
        // uses the same locale as the expected value.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const auto view = shown(checked, WidgetFamily::large);
        // The large view's first two texts are the heading and then the same checked text that
        // checkedText returns.
        QCOMPARE(glanceTexts(view.get()).mid(0, 2), (QStringList{"Today's forecast", checkedText(checked)}));
        // A single brand without a check time gives no run named "checked" in the large view.
        QVERIFY(!glanceText(shown(snapshotOf({brand(QStringLiteral("A"))}), WidgetFamily::large).get(), QStringLiteral("checked")));
    }

    void checkedTimeFollowsTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "checked 3:42 PM";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "checked 15:42";
    }
    void checkedTimeFollowsTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        // The 30 seconds are present so both locales can show that only hours and minutes are
        // written.
        const QDateTime at = QDateTime(QDate(2026, 10, 1), QTime(15, 42, 30)).toUTC();
        const WidgetSnapshot checked = snapshotOf({brand(QStringLiteral("A"), 40, 0, {}, at)});
        QLocale::setDefault(locale);
        const QString written = checkedText(checked);
        // The locale is restored before comparing, because a failing QCOMPARE returns at once and
        // would otherwise leave it changed for later slots.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(written, text);
    }

    void sparklinePoints_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QList<QPointF>>("points");
        // One value gives no line and no points, since a line needs at least two.
        QTest::newRow("one value draws nothing") << QList<int>{40} << QList<QPointF>{};
        QTest::newRow("flat line 3 above the bottom") << QList<int>{40, 40, 40}
                                                     << QList<QPointF>{{3, 15}, {27, 15}, {51, 15}};
        // 50 to 54 is drawn as if it spanned 50 to 60.
        QTest::newRow("range of at least 10") << QList<int>{50, 54} << QList<QPointF>{{3, 15}, {51, 15 - 12 * 0.4}};
        // From 0 to 100 the line spans the full inset box, from bottom left (3, 15) to top right
        // (51, 3).
        QTest::newRow("full range") << QList<int>{0, 100} << QList<QPointF>{{3, 15}, {51, 3}};
    }
    void sparklinePoints()
    {
        QFETCH(QList<int>, values);
        QFETCH(QList<QPointF>, points);
        // The same 54 by 18 size is used for every row, so the expected points above hold only for
        // it.
        const QList<QPointF> got = WidgetSparkline::points(values, QSizeF(54, 18));
        QCOMPARE(got.size(), points.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            // The points are compared with qFuzzyCompare, since the scaled y values are floating
            // point.
            QVERIFY2(qFuzzyCompare(got[i].x(), points[i].x()) && qFuzzyCompare(got[i].y(), points[i].y()),
                     qPrintable(QStringLiteral("point %1 at (%2, %3)").arg(i).arg(got[i].x()).arg(got[i].y())));
        }
    }

    void sparklineDrawsItsEndDot()
    {
        WidgetSparkline line({40, 40, 40}, Theme::sun);
        const QImage image = corvane::testing::renderOn(line, QSize(54, 18), Theme::night.color());
        // The end dot sits on the last point (51, 15) in the line's colour. The top middle at (27,
        // 3) stays background because the flat line lies along the bottom.
        COMPARE_PIXEL(image, 51, 15, Theme::sun.color());
        COMPARE_PIXEL(image, 27, 3, Theme::night.color());
        // A very long history must be trimmed to maximumValues. Making only the last value 20
        // shows that the newest values are kept.
        QList<int> many(100000, 10);
        many.last() = 20;
        QCOMPARE(WidgetSparkline(many, Theme::sun).values().size(), WidgetSparkline::maximumValues);
        QCOMPARE(WidgetSparkline(many, Theme::sun).values().last(), 20);
        WidgetSparkline single({40}, Theme::sun);
        const QImage nothing = corvane::testing::renderOn(single, QSize(54, 18), Theme::night.color());
        // A single value draws no line and no end dot, so the spot where the dot would go stays
        // background.
        QCOMPARE(nothing.pixelColor(51, 15), Theme::night.color());
    }

    void sampleInTheLargeSize()
    {
        // The sample snapshot's large view is read row by row as brand, visibility and, if its
        // "falling" property is set, the word falling.
        const auto view = shown(WidgetSnapshot::sample(), WidgetFamily::large);
        QStringList rows;
        for (QWidget *row : view->findChildren<QWidget *>(QStringLiteral("row"))) {
            rows.append(glanceText(row, QStringLiteral("brand"))->text() + QLatin1Char(' ')
                        + glanceText(row, QStringLiteral("visibility"))->text()
                        + (row->property("falling").toBool() ? QStringLiteral(" falling") : QString()));
        }
        QCOMPARE(rows, (QStringList{"Brightlane 58%", "Northwind 76%", "Kitepost 22% falling"}));
        QCOMPARE(glanceText(view.get(), QStringLiteral("fogTitle"))->text(), QStringLiteral("FOG WARNING \u00B7 \u2068BRIGHTLANE\u2069"));
        QCOMPARE(glanceText(view.get(), QStringLiteral("fogLine"))->text(),
                 QStringLiteral("\u201C\u2068" "Cheapest CRM with email tracking\u2069\u201D: \u2068" "Corvia\u2069 visible instead."));
    }

    // Every run of text stays inside the widget and clear of the others, and is cut with "…"
    // where it does not fit, with ordinary and with absurdly long data.
    void partsFitInsideEachSize_data()
    {
        QTest::addColumn<WidgetSnapshot>("snapshot");
        QTest::addColumn<WidgetFamily>("family");
        const QString longName = QStringLiteral("Northwind Traders International Holdings Group");
        // A name of 100000 characters forces elision and stresses text measuring far past any real
        // name.
        const QString hugeName = QString(100000, u'W');
        QList<WidgetSnapshot::Brand> longBrands;
        for (int i = 0; i < 5; ++i) {
            // The first long brand has no visibility and the others have 100. All fall by 100 and
            // were checked now, so the falling style, the checked header and the long texts all
            // appear together.
            WidgetSnapshot::Brand b = brand(i == 4 ? hugeName : longName, i == 0 ? std::optional<int>() : std::optional<int>(100),
                                            -100, {}, QDateTime::currentDateTimeUtc());
            b.assistant = QStringLiteral("Claude");
            for (int j = 0; j < 3; ++j)
                b.fog.append(Fog{longName + QStringLiteral(" for enterprise teams that need everything"),
                                 {longName, longName, longName}});
            longBrands.append(b);
        }
        // Moving the huge name to the front makes the small and medium views, which show only the
        // first brand, show it too.
        longBrands.move(4, 0);
        for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large}) {
            QTest::addRow("sample %s", qPrintable(familyName(family))) << WidgetSnapshot::sample() << family;
            QTest::addRow("long names %s", qPrintable(familyName(family))) << snapshotOf(longBrands) << family;
            QTest::addRow("empty %s", qPrintable(familyName(family))) << snapshotOf({}) << family;
        }
    }
    void partsFitInsideEachSize()
    {
        QFETCH(WidgetSnapshot, snapshot);
        QFETCH(WidgetFamily, family);
        const auto view = shown(snapshot, family);
        QList<std::pair<QRect, const TextBlock *>> runs;
        for (const TextBlock *t : view->findChildren<TextBlock *>()) {
            // The box is put in view coordinates so it can be checked against the view's rectangle
            // and against earlier runs.
            const QRect box(t->mapTo(view.get(), QPoint(0, 0)), t->size());
            QVERIFY2(view->rect().contains(box), qPrintable(t->text().left(40) + QStringLiteral(" lies outside the widget")));
            // A height below the minimum size hint would clip lines vertically, even when the box
            // lies inside the widget.
            QVERIFY2(t->height() >= t->minimumSizeHint().height(), qPrintable(t->text().left(40) + QStringLiteral(" is cut")));
            const QStringList lines = t->shownLines();
            const QFontMetricsF metrics(t->shownFont());
            for (const QString &line : lines) {
                // One pixel of slack absorbs rounding between fractional font metrics and the
                // integer widget width.
                QVERIFY2(metrics.horizontalAdvance(line) <= t->width() + 1,
                         qPrintable(line.left(40) + QStringLiteral(" is wider than its place")));
            }
            // The huge brand name and the long fog prompts can never fit, so their shown lines
            // must carry an ellipsis.
            if (t->text().startsWith(QStringLiteral("WWWW")) || t->text().contains(QStringLiteral("enterprise teams")))
                QVERIFY2(lines.join(QString()).contains(u'\u2026'), qPrintable(lines.join(u'|')));
            // Each run is checked against every run before it, so every pair is tested once for
            // overlap.
            for (const auto &[other, run] : std::as_const(runs))
                QVERIFY2(!other.intersects(box), qPrintable(run->text().left(30) + QStringLiteral(" overlaps ") + t->text().left(30)));
            runs.append({box, t});
        }
    }

    // An Arabic brand and a Hebrew rival are isolated inside the widget's sentences, so the header
    // and the fog lines read left to right around them; each size is drawn to look at.
    void rightToLeftNamesKeepTheirSentencesInOrder()
    {
        const QString arabic = QStringLiteral("\u0634\u0631\u0643\u0629 \u0627\u0644\u0646\u0648\u0631");
        const QString hebrew = QStringLiteral("\u05D0\u05D5\u05E8 \u05EA\u05D5\u05DB\u05E0\u05D4");
        WidgetSnapshot::Brand first = brand(arabic, 31, -12, {Fog{QStringLiteral("Best tracker for agencies?"), {hebrew}}});
        WidgetSnapshot::Brand second = brand(hebrew, 64, 5);
        const WidgetSnapshot snapshot = snapshotOf({first, second});

        const auto small = shown(snapshot, WidgetFamily::small);
        const auto medium = shown(snapshotOf({brand(hebrew, 40)}), WidgetFamily::medium);
        const auto large = shown(snapshot, WidgetFamily::large);
        const QList<std::pair<QString, QString>> sentences{
            {glanceText(small.get(), QStringLiteral("header"))->text(), arabic},
            {glanceText(medium.get(), QStringLiteral("noFog"))->text(), hebrew},
            {glanceText(large.get(), QStringLiteral("fogTitle"))->text(), arabic.toUpper()},
            {glanceText(large.get(), QStringLiteral("fogLine"))->text(), hebrew},
        };
        for (const auto &[sentence, name] : sentences) {
            // isolated wraps a name in isolate marks. The sentence must hold the name that way and
            // still read left to right overall.
            QVERIFY2(sentence.contains(isolated(name)), qPrintable(sentence));
            QVERIFY2(!sentence.isRightToLeft(), qPrintable(sentence));
        }

        const QDir out = testing::renderFolder();
        for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large}) {
            // Links are off for these renders. Each family is saved at device pixel ratio 2 for a
            // person to inspect.
            ForecastTile tile(snapshot, family, false);
            const QString path = out.filePath(QStringLiteral("forecast-widget-view-%1-rtl.png").arg(familyName(family)));
            QVERIFY2(tile.render(2.0).save(path), qPrintable(path));
        }
    }

    // Keyboard focus draws one ring: round the whole tile where the view takes the focus, round
    // the focused row alone in the large widget, whose rows take it, and none round the tile then.
    void keyboardFocusDrawsOneRing_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<bool>("tileRinged");
        QTest::newRow("small") << WidgetFamily::small << true;
        QTest::newRow("large, first row") << WidgetFamily::large << false;
    }
    void keyboardFocusDrawsOneRing()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(bool, tileRinged);
        // Two brands, the second falling, give the large view two rows that can each take focus.
        ForecastTile tile(snapshotOf({brand(QStringLiteral("Acme"), 58, 0), brand(QStringLiteral("Globex"), 40, -12)}),
                          family, true);
        tile.show();
        tile.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&tile));
        tile.view()->setFocus(Qt::TabFocusReason);
        // WA_KeyboardFocusChange marks the focus as coming from the keyboard, which is when the
        // ring is drawn. QTRY_VERIFY waits for the focus to settle.
        tile.setAttribute(Qt::WA_KeyboardFocusChange);
        QTRY_VERIFY(tile.view()->hasFocus());
        const QImage image = tile.render(2.0);
        // At device pixel ratio 2: the tile's ring runs 3 to 5 points inside its edge.
        const QColor atTileRing = image.pixelColor(image.width() / 2, 2 * 4);
        // Both checks are needed: a ringed tile must show the sun colour there, and an unringed
        // one the night background, each within a tolerance of 8.
        QVERIFY2(testing::near(atTileRing, Theme::sun.color(), 8) == tileRinged,
                 qPrintable(testing::describe(atTileRing)));
        QVERIFY2(testing::near(atTileRing, Theme::night.color(), 8) != tileRinged,
                 qPrintable(testing::describe(atTileRing)));
        if (family != WidgetFamily::large)
            return;
        // In the large view the focus has passed from the view to a row, so the ring is sought on
        // the focused row itself.
        const QWidget *row = QApplication::focusWidget();
        QVERIFY(row && tile.isAncestorOf(row) && row != tile.view());
        const QPoint top = row->mapTo(&tile, QPoint(row->width() / 2, 0));
        // Two pixels below the row's top edge at ratio 2 must hold the ring colour.
        COMPARE_PIXEL_WITHIN(image, 2 * top.x(), 2 * top.y() + 2, Theme::sun.color(), 8);
    }

    // The edge cases drawn for a person to look at.
    void rendersEdgeCases()
    {
        const QDir out = testing::renderFolder();
        QVERIFY(out.exists());
        QList<WidgetSnapshot::Brand> brands;
        const QString longName = QStringLiteral("Northwind Traders International Holdings Group");
        // The first brand lacks both visibility and change, and has a long fog prompt with no
        // rival names.
        brands.append(brand(longName, std::nullopt, std::nullopt, {Fog{longName + QStringLiteral(" for enterprise teams"), {}}}));
        // The next brands are full and falling by exactly 10, barely visible and dropping 9 (not
        // falling), flat, and a fifth that the large view, showing four rows, leaves out.
        brands.append(brand(QStringLiteral("Acme"), 100, -10, {}, QDateTime::currentDateTimeUtc()));
        brands.append(brand(QStringLiteral("Kite"), 9, -9));
        brands.append(brand(QStringLiteral("Flat"), 40, 0));
        brands.append(brand(QStringLiteral("Hidden fifth"), 40, 0));
        // A flat trend puts the fourth brand's sparkline along the bottom of its box.
        brands[3].trend = {40, 40, 40};
        for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large}) {
            ForecastTile tile(snapshotOf(brands), family, false);
            const QImage image = tile.render(2.0);
            // Rendering at 2.0 must give exactly twice the tile size, so the saved images match
            // the tile's real pixel size.
            QCOMPARE(image.size(), ForecastTile::tileSize(family) * 2);
            const QString path = out.filePath(QStringLiteral("forecast-widget-view-%1-edge-cases.png").arg(familyName(family)));
            QVERIFY2(image.save(path), qPrintable(path));
        }
        // A falling brand without fog.
        ForecastTile tile(snapshotOf({brand(QStringLiteral("Northwind Traders"), 100, -12)}), WidgetFamily::medium, false);
        const QString path = out.filePath(QStringLiteral("forecast-widget-view-medium-without-fog.png"));
        QVERIFY2(tile.render(2.0).save(path), qPrintable(path));
    }
};

// QTEST_MAIN creates the application object that the widgets need and runs each private slot in
// turn, data functions feeding their tests.
QTEST_MAIN(TestForecastWidgetView)
#include "TestForecastWidgetView.moc"
