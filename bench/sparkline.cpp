// How long a trend line of five years of daily checks (two assistants a day, 3,650 points) takes to
// draw, as the forecast's hero (260 x 84) and the tray panel's rows (64 x 22) draw it, on a screen
// of one and of two device pixels a point. The line drawn through every point is printed beside it
// for orientation. Prints every figure next to its bound and fails when one is missed.

#include "Screens.h"

#include "ui/theme/Sparkline.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <cstdio>

using namespace corvane;
using namespace corvane::bench;

namespace {

constexpr int rounds = 30;
// At one device pixel a point; a screen of two pixels a point has four times the pixels to cover.
constexpr double drawMs = 2;
constexpr double drawTwoPixelsMs = 8;

// Each check's visibility: the share of its 50 answers naming the brand, at a rate that drifts
// from day to day, as the bench data of the reports has it.
QList<int> fiveYearsOfChecks()
{
    QRandomGenerator random(20261001);
    QList<int> values;
    double rate = 0.8;
    for (int check = 0; check < 5 * 365 * 2; ++check) {
        rate = std::clamp(rate + (random.generateDouble() - 0.5) * 0.02, 0.3, 0.95);
        int named = 0;
        for (int answer = 0; answer < 50; ++answer)
            named += random.generateDouble() < rate ? 1 : 0;
        values.append(named * 2);
    }
    return values;
}

// The widget painted into an image of `scale` device pixels a point, as a screen paints it.
Best drawWidget(const QList<int> &values, QSize size, qreal scale)
{
    Sparkline line(values, Theme::ink, Theme::sun);
    line.setFixedSize(size);
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    Best best;
    for (int round = 0; round < rounds; ++round) {
        image.fill(Qt::white);
        Stopwatch watch;
        line.render(&image);
        best.add(watch);
    }
    return best;
}

// The same line stroked through every point, as it was drawn before.
Best drawEveryPoint(const QList<int> &values, QSize size, qreal scale)
{
    const QList<QPointF> points = Sparkline::points(values, QSizeF(size));
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    Best best;
    for (int round = 0; round < 5; ++round) {
        image.fill(Qt::white);
        Stopwatch watch;
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path(points.first());
        for (qsizetype i = 1; i < points.size(); ++i)
            path.lineTo(points[i]);
        painter.strokePath(path, QPen(Theme::ink.color(0.85), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.end();
        best.add(watch);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    const auto app = screenApplication(argc, argv);
    Figures figures;

    const QList<int> values = fiveYearsOfChecks();
    std::printf("trend line of five years of daily checks (%lld points), best of %d, time on the thread\n",
                qlonglong(values.size()), rounds);
    const struct {
        const char *name;
        QSize size;
        qreal scale;
    } cases[] = {
        {"forecast hero 260 x 84", {260, 84}, 1},
        {"forecast hero 260 x 84, two pixels a point", {260, 84}, 2},
        {"tray panel row 64 x 22", {64, 22}, 1},
        {"tray panel row 64 x 22, two pixels a point", {64, 22}, 2},
    };
    for (const auto &c : cases) {
        figures.atMost(c.name, drawWidget(values, c.size, c.scale), c.scale > 1 ? drawTwoPixelsMs : drawMs);
        figures.show("  through every point (for orientation)", drawEveryPoint(values, c.size, c.scale));
    }
    return figures.exitCode();
}
