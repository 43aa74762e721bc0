// Reading a hostile homepage: 1,500,000 bytes (the most a fetch keeps) made of
// twenty thousand unclosed <h1> elements and scripts that never end, with an
// unclosed comment, title and attribute at the end. Prints the time of the
// decode and parse (best of five) next to an ordinary page of the same size,
// and fails when the hostile page takes a second or more or reads differently
// from what its markup says.

#include "assistants/SitePage.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

using namespace corvane;

namespace {

constexpr qsizetype pageBytes = 1'500'000;

QByteArray hostilePage()
{
    QByteArray page = "<html><title>Sound Pebble</title><h2>Captions</h2>";
    const QByteArray piece = "<h1>Live captions <script>var hidden = 1; ";
    const int pieces = 20000;
    const QByteArray filler((pageBytes - page.size()) / pieces - piece.size() - 1, 'x');
    for (int i = 0; i < pieces; ++i)
        page += piece + filler + ' ';
    page += "<!-- <title <meta content=\"";
    page += QByteArray(pageBytes - page.size(), 'y');
    return page;
}

QByteArray ordinaryPage()
{
    QByteArray page = "<html><head><title>Sound Pebble</title><meta name=\"description\" content=\"Captions\">"
                      "<script>var a = 1;</script></head><body>";
    int n = 0;
    while (page.size() < pageBytes - 200)
        page += "<div><h2>Section " + QByteArray::number(++n) + "</h2><p>Live captions &amp; notes for every call, "
                "in any language.</p><!-- note --><a href=\"/x\">More</a></div>\n";
    return page;
}

double bestMilliseconds(const QByteArray &body, SitePage &page)
{
    double best = 1e18;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        page = SitePage(QString::fromUtf8(body), QUrl(QStringLiteral("https://soundpebble.com")));
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main()
{
    const QByteArray hostile = hostilePage();
    const QByteArray ordinary = ordinaryPage();
    SitePage page;

    const double ordinaryMs = bestMilliseconds(ordinary, page);
    std::printf("ordinary page, %lld bytes: %.1f ms (%lld headings)\n", static_cast<long long>(ordinary.size()),
                ordinaryMs, static_cast<long long>(page.headings.size()));

    const double hostileMs = bestMilliseconds(hostile, page);
    std::printf("hostile page, %lld bytes (20000 unclosed <h1>, unended scripts): %.1f ms\n",
                static_cast<long long>(hostile.size()), hostileMs);

    // What the markup says: the one closed heading, the title, and the visible
    // text of the unclosed elements (their tags dropped, their words kept).
    const bool readsRight = page.title == QStringLiteral("Sound Pebble")
                            && page.headings == QStringList{QStringLiteral("Captions")}
                            && page.text.startsWith(QStringLiteral("Sound Pebble Captions\nLive captions var hidden = 1; xxx"))
                            && page.text.size() == 6000;
    if (!readsRight) {
        std::fprintf(stderr, "FAIL: the hostile page read differently from its markup\n");
        return 1;
    }
    if (hostileMs >= 1000) {
        std::fprintf(stderr, "FAIL: the hostile page took %.0f ms\n", hostileMs);
        return 1;
    }
    return 0;
}
