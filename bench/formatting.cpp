// What a screen of five years of checks pays to write its dates and pick its fonts, row after row:
// the date and time of each of 3,650 checks written in the locale's form (as the answers list
// writes its rows), and the display fonts a layout pass of those rows asks for. And what a brand
// named with a million letters costs a text block: no more than what it shows. Prints every figure
// next to its bound and fails when one is missed.

#include "Screens.h"

#include "model/Dates.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QLocale>

#include <cstdio>

using namespace corvane;
using namespace corvane::bench;

namespace {

constexpr int rounds = 9;
constexpr int checks = 5 * 365 * 2;
// The bounds, for every check's row.
constexpr double datesMs = 80;
constexpr double fontsMs = 3;
// A brand's name of a million letters in a text block on one line, cut short and wrapped: what a
// click on that brand waits for, at most.
constexpr double longNameMs = 50;

// One row's date texts for every check, as the answers list writes them.
Best writeDates(const QList<QDateTime> &instants, const QLocale &locale, qsizetype &characters)
{
    Best best;
    for (int round = 0; round < rounds; ++round) {
        characters = 0;
        Stopwatch watch;
        for (const QDateTime &at : instants)
            characters += Dates::monthDayTime(at, locale).size();
        best.add(watch);
    }
    return best;
}

// The display fonts a layout pass of every check's row asks for: a title and a figure each.
Best pickFonts(int &pixels)
{
    Best best;
    for (int round = 0; round < rounds; ++round) {
        pixels = 0;
        Stopwatch watch;
        for (int row = 0; row < checks; ++row) {
            pixels += Theme::displayFont(15, 650).pixelSize();
            pixels += Theme::displayFont(row % 2 ? 30 : 22, 800).pixelSize();
        }
        best.add(watch);
    }
    return best;
}

// `name` in a 400-point text block of each fit, as a screen shows a brand: measured, laid out at
// that width and drawn.
Best showLongName(const QString &name, qsizetype &shown)
{
    Best best;
    for (int round = 0; round < rounds; ++round) {
        shown = 0;
        Stopwatch watch;
        for (const TextFit fit : {TextFit::line, TextFit::elided, TextFit::wrapped}) {
            TextBlock block(name, Theme::displayFont(22, 700), Theme::ink, fit);
            const int width = 400;
            block.resize(width, block.hasHeightForWidth() ? block.heightForWidth(width) : block.sizeHint().height());
            QImage image(block.size(), QImage::Format_ARGB32_Premultiplied);
            block.render(&image);
            for (const QString &line : block.shownLines())
                shown += line.size();
        }
        best.add(watch);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    const auto app = screenApplication(argc, argv);
    Figures figures;

    QList<QDateTime> instants;
    const QDateTime last(QDate(2026, 10, 1), QTime(6, 0), Qt::UTC);
    for (int check = 0; check < checks; ++check)
        instants.append(last.addSecs(-qint64(check) * 12 * 3600 - (check % 2) * 600));

    std::printf("dates and fonts of %d rows (five years of daily checks of two assistants), best of %d, time on the "
                "thread\n",
                checks, rounds);
    qsizetype characters = 0;
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        const QString label = QStringLiteral("date and time of every row, ") + locale.bcp47Name();
        figures.atMost(qPrintable(label), writeDates(instants, locale, characters), datesMs);
        if (characters < qsizetype(checks) * 10)
            figures.fail("the dates were not written");
    }
    int pixels = 0;
    figures.atMost("two display fonts for every row", pickFonts(pixels), fontsMs);
    if (pixels != checks * (15 + 26))
        figures.fail("the display fonts are not of the sizes asked for");

    qsizetype shown = 0;
    figures.atMost("a million-letter name in three text blocks", showLongName(QString(1000000, u'W'), shown),
                   longNameMs);
    if (shown == 0)
        figures.fail("the name was not shown");
    return figures.exitCode();
}
