/*
 * Renders each themed chart widget into an image and checks chosen pixels, sizes and accessible
 * text against values worked out from the widget's geometry. The sparkline tests also call the
 * static Sparkline::points and Sparkline::decimated directly. That checks the mapping from values
 * to points, and the per-column thinning, apart from painting. One test repaints the expected line
 * by hand and compares whole images. initTestCase must run first: it registers fonts and pins the
 * light appearance, so every Theme colour read below is the light one and text metrics stay fixed.
 */
#include "ui/Rendering.h"
#include "ui/theme/Bar.h"
#include "ui/theme/BulletGraph.h"
#include "ui/theme/Card.h"
#include "ui/theme/DotStrip.h"
#include "ui/theme/ReadingRow.h"
#include "ui/theme/Sparkline.h"
#include "ui/theme/SplitBar.h"
#include "ui/theme/Theme.h"

#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

#include <QTest>

using namespace corvane;
using namespace corvane::testing;

namespace {
// Untouched pixels are compared with white, the ground renderOn leaves when no background colour
// is passed; red and blue serve as line and end-dot colours.
const QColor white(Qt::white);
const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);
} // namespace

class TestChartViews : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Theme::registerFonts();
        Theme::setAppearanceOverride(Appearance::light);
    }

    void sparklineOfEqualValuesIsFlatOnTheBottomMargin()
    {
        Sparkline line({40, 40, 40}, red, blue);
        const QImage image = renderOn(line, QSize(200, 60));
        // The line is red at 0.85 opacity, so on white it reads as that blend, not pure red.
        const QColor stroke = over(QColor(255, 0, 0, qRound(0.85 * 255)), white);
        // A 2-point line centred on y = H - 6 = 54 covers rows 53 and 54.
        COMPARE_PIXEL(image, 100, 53, stroke);
        COMPARE_PIXEL(image, 100, 54, stroke);
        // Rows 51 and 56 lie outside the 2-point stroke, which shows the line is no thicker than
        // that.
        COMPARE_PIXEL(image, 100, 51, white);
        COMPARE_PIXEL(image, 100, 56, white);
        // The end dot is blue and sits on the last point, at x = 200 − 4 = 196.
        COMPARE_PIXEL(image, 196, 54, blue);
        // The accessible name lists every value with a percent sign, in order.
        QCOMPARE(line.accessibleName(), QStringLiteral("Visibility trend: 40%, 40%, 40%"));
    }

    void sparklinePoints_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QList<QPointF>>("points");
        // Points run from x 4 to 196 and from y 54 up to 6, a margin of 4 at the sides and 6 top
        // and bottom; 10 lands on the bottom and 90 on the top.
        QTest::newRow("low to high spans the margins") << QList<int>{10, 90} << QList<QPointF>{{4, 54}, {196, 6}};
        // The vertical scale spans at least 10 points: with 40 to 45, y = 54 − (45 − 40) / 10 × 48
        // = 30, and the three points sit at x 4, 100 and 196.
        QTest::newRow("a small rise on a 10-point scale") << QList<int>{40, 45, 40}
                                                          << QList<QPointF>{{4, 54}, {100, 30}, {196, 54}};
        // Fewer than two values give no points at all, so there is no line to draw.
        QTest::newRow("one value") << QList<int>{40} << QList<QPointF>{};
        QTest::newRow("none") << QList<int>{} << QList<QPointF>{};
    }
    void sparklinePoints()
    {
        QFETCH(QList<int>, values);
        QFETCH(QList<QPointF>, points);
        QCOMPARE(Sparkline::points(values, QSizeF(200, 60)), points);
    }

    // Five years of daily values in a trend line a few hundred pixels wide: in each column of
    // device pixels the line keeps the lowest and highest point, in their order, and the series'
    // own ends, so it covers what the whole line would, through a few points per column.
    void sparklineKeepsTheExtremesOfEachDevicePixel_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("one device pixel a point") << 1.0;
        QTest::newRow("two device pixels a point") << 2.0;
        QTest::newRow("a device pixel and a half a point") << 1.5;
    }
    void sparklineKeepsTheExtremesOfEachDevicePixel()
    {
        QFETCH(qreal, scale);
        QList<int> values;
        for (int day = 0; day < 5 * 365; ++day)
            values << 40 + (day * 7919) % 23 << 45 - (day * 104729) % 17;
        // Two planted extremes, far outside that range, each land in some column and must survive
        // the thinning.
        values[1234] = 97;
        values[2801] = 3;
        // At scale 1 the points span x 4 to 236, which is 233 device columns, so at most 468 of
        // the 3650 points may stay.
        const QList<QPointF> all = Sparkline::points(values, QSizeF(240, 40));
        const QTransform toDevice = QTransform::fromScale(scale, scale);
        const QList<QPointF> kept = Sparkline::decimated(all, toDevice);

        // A point's column is the floor of its device x; at scale 1.5, x 4 falls in column 6.
        const auto column = [&](const QPointF &p) { return int(std::floor(toDevice.map(p).x())); };
        const int columns = column(all.last()) - column(all.first()) + 1;
        // The bound allows each column its lowest and highest point, plus two more for the series'
        // own first and last points.
        QVERIFY2(kept.size() <= 2 * columns + 2, qPrintable(QString::number(kept.size())));
        QCOMPARE(kept.first(), all.first());
        QCOMPARE(kept.last(), all.last());
        // The kept points are the line's own, in its order, and each column spans what it spanned.
        QMap<int, std::pair<qreal, qreal>> spanned;
        // The reference: each column's lowest and highest y over the whole, unthinned line.
        for (const QPointF &p : all) {
            auto found = spanned.find(column(p));
            if (found == spanned.end())
                found = spanned.insert(column(p), {p.y(), p.y()});
            found->first = std::min(found->first, p.y());
            found->second = std::max(found->second, p.y());
        }
        QMap<int, QList<QPointF>> byColumn;
        qsizetype at = 0;
        // at only moves forward, so a kept point that is off the line or out of order runs it past
        // the end.
        for (const QPointF &p : kept) {
            while (at < all.size() && all.at(at) != p)
                ++at;
            QVERIFY2(at < all.size(), "a point not on the line, or out of its order");
            byColumn[column(p)].append(p);
        }
        // Every column the line crosses keeps at least one point.
        QCOMPARE(byColumn.size(), spanned.size());
        for (auto it = byColumn.cbegin(); it != byColumn.cend(); ++it) {
            // An end column may hold a third point, the series' own first or last point beside
            // that column's extremes.
            const bool end = it.key() == column(all.first()) || it.key() == column(all.last());
            QVERIFY2(it->size() <= (end ? 3 : 2), qPrintable(QStringLiteral("column %1 keeps %2").arg(it.key()).arg(it->size())));
            qreal top = it->first().y();
            qreal bottom = top;
            for (const QPointF &p : *it) {
                top = std::min(top, p.y());
                bottom = std::max(bottom, p.y());
            }
            QCOMPARE(top, spanned.value(it.key()).first);
            QCOMPARE(bottom, spanned.value(it.key()).second);
        }
    }

    // A series with fewer points than pixels keeps every one, and draws as the line through them all.
    void sparklineOfAShortSeriesDrawsThroughEveryPoint()
    {
        const QList<int> values{22, 30, 28, 46, 52, 12, 12, 90, 64, 70, 41, 43, 44};
        const QSize size(200, 60);
        const QList<QPointF> points = Sparkline::points(values, QSizeF(size));
        // Thirteen points over 192 points of width each fall in a different column, so thinning
        // under the identity transform leaves the list unchanged.
        QCOMPARE(Sparkline::decimated(points, QTransform()), points);

        Sparkline line(values, red, blue);
        const QImage drawn = renderOn(line, size);
        // Painting the same path with the same pen and dot on the same white ground must give an
        // identical image, pixel for pixel.
        QImage expected(size, QImage::Format_ARGB32);
        expected.fill(white);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path(points.first());
            for (qsizetype i = 1; i < points.size(); ++i)
                path.lineTo(points[i]);
            QColor stroke = red;
            stroke.setAlphaF(0.85);
            painter.strokePath(path, QPen(stroke, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setPen(Qt::NoPen);
            painter.setBrush(blue);
            painter.drawEllipse(points.last(), 5, 5);
        }
        QCOMPARE(drawn, expected);
    }

    void sparklineWithFewerThanTwoValuesDrawsNothing()
    {
        Sparkline one({40}, red, blue);
        const QImage image = renderOn(one, QSize(60, 30));
        // With one value there is neither line nor end dot, so every pixel stays white.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(image.pixelColor(x, y), white);
        QCOMPARE(one.accessibleName(), QStringLiteral("Visibility trend: 40%"));
        // With no values the name keeps its prefix and lists nothing.
        QCOMPARE(Sparkline({}, red, blue).accessibleName(), QStringLiteral("Visibility trend: "));
    }

    void barValueZeroIsAStub()
    {
        // A zero value still draws a short stub at the start: red at x 2, track colour by x 7.
        Bar bar(0, 100, std::nullopt, red);
        const QImage image = renderOn(bar, QSize(200, 14));
        const QColor track = Theme::inset.color();
        COMPARE_PIXEL(image, 2, 7, red);
        COMPARE_PIXEL(image, 7, 7, track);
        COMPARE_PIXEL(image, 100, 7, track);
    }

    // Track and bar leave the tick's overhang free above and below whether or not a tick is drawn,
    // so a bar's height never depends on having one.
    void barKeepsTheTickRoomWithOrWithoutATick_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("no tick") << false;
        QTest::newRow("tick") << true;
    }
    void barKeepsTheTickRoomWithOrWithoutATick()
    {
        QFETCH(bool, ticked);
        // A tick at 90 lies near the end, away from the probed columns 50 and 150.
        Bar bar(50, 100, ticked ? std::optional<double>(90.0) : std::nullopt, red);
        const QImage image = renderOn(bar, QSize(200, 20));
        const QColor track = Theme::inset.color();
        for (int y = 0; y < 20; ++y) {
            // Rows in the overhang band above and below stay white in both cases; between them x
            // 50 is in the half-filled bar and x 150 on the track.
            const bool inside = y >= Bar::overhang && y < 20 - Bar::overhang;
            COMPARE_PIXEL(image, 50, y, inside ? red : white);
            COMPARE_PIXEL(image, 150, y, inside ? track : white);
        }
        // The hint adds the overhang twice to an 8-point bar, tick or not.
        QCOMPARE(bar.sizeHint().height(), 8 + 2 * Bar::overhang);
    }

    void barIsFullAtOrAboveUpperAndTicksAtComparative()
    {
        // A value of 150 over an upper of 100 fills the whole width, so x 190 is red; the
        // comparative 200 lies past the end.
        Bar full(150, 100, 200.0, red);
        const QImage image = renderOn(full, QSize(200, 14));
        const QColor ink = Theme::ink.color();
        COMPARE_PIXEL(image, 190, 7, red);
        // A comparative past the end puts the tick 1 point before the trailing edge, 6 points taller than the bar.
        COMPARE_PIXEL(image, 199, 0, ink);
        COMPARE_PIXEL(image, 199, 13, ink);
        // Row 1 at x 197 is above the bar and beside the tick, so it stays white.
        COMPARE_PIXEL(image, 197, 1, white);

        // 80 of 100 fills to x 160 and the comparative 50 sets a tick across x 99 and 100, with
        // red fill on both sides of it and track past 160.
        Bar half(80, 100, 50.0, red);
        const QImage tick = renderOn(half, QSize(200, 14));
        COMPARE_PIXEL(tick, 99, 0, ink);
        COMPARE_PIXEL(tick, 100, 13, ink);
        COMPARE_PIXEL(tick, 98, 7, red);
        COMPARE_PIXEL(tick, 101, 7, red);
        COMPARE_PIXEL(tick, 170, 7, Theme::inset.color());
    }

    void barWithZeroUpperDrawsAStub()
    {
        // An upper of 0 gives the same stub as a zero value, not a fill.
        Bar bar(5, 0, std::nullopt, red);
        const QImage image = renderOn(bar, QSize(200, 14));
        COMPARE_PIXEL(image, 2, 7, red);
        COMPARE_PIXEL(image, 7, 7, Theme::inset.color());
    }

    void emptySplitBarDrawsNothingButKeepsItsTooltip()
    {
        // With nothing on either side nothing is painted, yet the tooltip still gives both counts.
        SplitBar bar(0, 0, false);
        const QImage image = renderOn(bar, QSize(140, 8));
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixelColor(x, 4), white);
        QCOMPARE(bar.toolTip(), QStringLiteral("0 with you · 0 without"));
    }

    void splitBarParts()
    {
        SplitBar leftOnly(3, 0, false);
        QImage image = renderOn(leftOnly, QSize(200, 8));
        // One side alone fills the whole width in its own colour: sun for the left count, fog for
        // the right.
        COMPARE_PIXEL(image, 4, 4, Theme::sun.color());
        COMPARE_PIXEL(image, 195, 4, Theme::sun.color());

        SplitBar rightOnly(0, 3, false);
        image = renderOn(rightOnly, QSize(200, 8));
        COMPARE_PIXEL(image, 4, 4, Theme::fog.color());
        COMPARE_PIXEL(image, 195, 4, Theme::fog.color());

        // 1 against 3 splits 200 at a quarter, x 50: sun at 25, a white gap at 51, then the right
        // part, which with the third argument true shows amber at 0.6 where the false cases showed
        // fog.
        SplitBar both(1, 3, true);
        image = renderOn(both, QSize(200, 8));
        COMPARE_PIXEL(image, 25, 4, Theme::sun.color());
        COMPARE_PIXEL(image, 51, 4, white);
        COMPARE_PIXEL(image, 100, 4, over(Theme::amber.color(0.6), white));
        QCOMPARE(both.toolTip(), QStringLiteral("1 with you · 3 without"));
    }

    void bulletGraphLayers()
    {
        // Value 40 of 100, bands at 50 and 80, comparative 60: on 200 points the value ends at x
        // 80, the bands at 100 and 160, and the tick stands at 120.
        BulletGraph graph(Bullet{40, 100, {50, 80}, 60.0});
        const QImage image = renderOn(graph, QSize(200, 20));
        // Each layer is a translucent fog over the one beneath, so the expected colours compose in
        // that order: track on white, outer band on track, inner band on outer.
        const QColor track = over(Theme::fog.color(0.35), white);
        const QColor outerBand = over(Theme::fog.color(0.57), track);
        const QColor innerBand = over(Theme::fog.color(0.79), outerBand);
        const QColor ink = Theme::ink.color();
        COMPARE_PIXEL(image, 180, 1, track);
        COMPARE_PIXEL(image, 130, 1, outerBand);
        COMPARE_PIXEL(image, 40, 1, innerBand);
        // The value bar is 0.34 × H tall and centred; the tick 0.8 × H.
        COMPARE_PIXEL(image, 40, 10, ink);
        // x 90 is past the value's end at 80, so only the inner band shows on the centre row.
        COMPARE_PIXEL(image, 90, 10, innerBand);
        COMPARE_PIXEL(image, 40, 4, innerBand);
        // The tick, 16 rows tall and centred on row 10, covers rows 3 and 16 but not row 0.
        COMPARE_PIXEL(image, 120, 3, ink);
        COMPARE_PIXEL(image, 120, 16, ink);
        COMPARE_PIXEL(image, 120, 0, outerBand);
    }

    void bulletGraphValueOutsideTheScale_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("inkAtStart");
        QTest::addColumn<bool>("inkAtEnd");
        // A value over the maximum clamps to the full width; a negative one draws no bar, not even
        // at x 0.
        QTest::newRow("above max fills the width") << 150.0 << true << true;
        QTest::newRow("negative draws no value bar") << -5.0 << false << false;
    }
    void bulletGraphValueOutsideTheScale()
    {
        QFETCH(double, value);
        QFETCH(bool, inkAtStart);
        QFETCH(bool, inkAtEnd);
        BulletGraph graph(Bullet{value, 100, {}, std::nullopt});
        const QImage image = renderOn(graph, QSize(200, 20));
        const QColor ink = Theme::ink.color();
        const QColor track = over(Theme::fog.color(0.35), white);
        COMPARE_PIXEL(image, 0, 10, inkAtStart ? ink : track);
        COMPARE_PIXEL(image, 199, 10, inkAtEnd ? ink : track);
    }

    void dotStripDrawsNamedAndUnnamedDots()
    {
        // Dots are probed every 14 points, at 4, 18 and 32, which fits 10-point dots with 4-point
        // gaps: 5 × 10 + 4 × 4 = 66.
        DotStrip strip({true, false, true, false, false}, QStringLiteral("checks"));
        QCOMPARE(strip.sizeHint(), QSize(66, 10));
        QCOMPARE(strip.accessibleName(), QStringLiteral("Named in 2 of 5 checks"));
        const QImage image = renderOn(strip);
        COMPARE_PIXEL(image, 4, 4, Theme::sun.color());
        COMPARE_PIXEL(image, 18, 4, white);
        COMPARE_PIXEL(image, 32, 4, Theme::sun.color());
        // Rings sit inside the dot's edge: the unnamed dot's ring in fog, the named one's in ink.
        COMPARE_PIXEL_WITHIN(image, 14, 4, Theme::fog.color(), 12);
        COMPARE_PIXEL_WITHIN(image, 0, 4, Theme::ink.color(), 40);
    }

    void emptyDotStripStillTakesSixtyPoints()
    {
        DotStrip strip({}, QStringLiteral("answers"));
        // With no dots the width falls back to 60 instead of shrinking to nothing.
        QCOMPARE(strip.sizeHint(), QSize(60, 10));
        QCOMPARE(strip.accessibleName(), QStringLiteral("Named in 0 of 0 answers"));
    }

    void readingRowsLineUpWithAndWithoutABullet()
    {
        ReadingRow with(QStringLiteral("Visibility"), QStringLiteral("42%"), QStringLiteral("Up 4 since the last check"),
                        Bullet{42, 100, {30, 70}, 38.0});
        ReadingRow without(QStringLiteral("Sentiment"), QStringLiteral("—"), QStringLiteral("Not read yet"), std::nullopt);
        // Equal heights at width 460, with and without a bullet, keep rows in a list aligned.
        QCOMPARE(with.heightForWidth(460), without.heightForWidth(460));
        QCOMPARE(with.accessibleName(), QStringLiteral("Visibility, 42%, Up 4 since the last check"));

        const QImage image = renderOn(with, QSize(460, with.heightForWidth(460)));
        // Row 0 carries a rule in the line colour.
        COMPARE_PIXEL(image, 200, 0, Theme::line.color());
        const QRectF graph = with.graphRect();
        // The graph starts at 96 + 14 + 70 + 14 = 194 and is 14 tall.
        QCOMPARE(graph.left(), qreal(96 + 14 + 70 + 14));
        QCOMPARE(graph.height(), qreal(14));
        // 20 points in lies inside the value bar, since 42 of 100 reaches well past that, so the
        // pixel reads as ink.
        COMPARE_PIXEL(image, int(graph.left()) + 20, int(graph.center().y()), Theme::ink.color());
    }

    void cardIsARoundedCardSurface()
    {
        Card card;
        // On black, the corner pixel shows the background through the rounded corner, while the
        // middle and a point 3 in from the left show the card surface.
        const QImage image = renderOn(card, QSize(200, 100), Qt::black);
        COMPARE_PIXEL(image, 0, 0, QColor(Qt::black));
        COMPARE_PIXEL(image, 100, 50, Theme::card.color());
        COMPARE_PIXEL(image, 3, 50, Theme::card.color());
        // Content in the card sits 20 in from each edge, with 10 between items.
        QCOMPARE(card.content()->contentsMargins(), QMargins(20, 20, 20, 20));
        QCOMPARE(card.content()->spacing(), 10);
    }
};

QTEST_MAIN(TestChartViews)
#include "TestChartViews.moc"
