// Detection speed over a large store: every answer against a brand, 3 aliases
// and 8 competitors, once with the process-wide pattern cache and once
// building each pattern again for every answer. Prints answers per second and
// fails when the cache is less than 5 times faster.

#include "matching/Detector.h"
#include "matching/Patterns.h"
#include "model/Project.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

using namespace corvane;

namespace {

// Sizes the run: 36,000 answers of at least 1,500 characters each, so each of the two passes scans
// roughly 54 million characters.
constexpr int answerCount = 36000;
constexpr int answerLength = 1500;

// The brand doubles as the project's name; with 3 aliases and 8 competitors, the uncached path
// compiles 12 patterns for every answer.
Project project()
{
    Project p;
    p.name = p.brand = QStringLiteral("HubSpot");
    p.aliases = {QStringLiteral("HubSpot CRM"), QStringLiteral("Hub Spot Sales"), QStringLiteral("HS Marketing Hub")};
    p.competitors = {QStringLiteral("Salesforce"), QStringLiteral("Pipedrive"), QStringLiteral("Zoho CRM"),
                     QStringLiteral("Freshsales"), QStringLiteral("monday sales"), QStringLiteral("Copper"),
                     QStringLiteral("Insightly"), QStringLiteral("Close.io")};
    return p;
}

// Answer-like prose with a few tracked names (in varied spellings) scattered in.
QStringList answers(const Project &p)
{
    static const QStringList words{
        QStringLiteral("the"), QStringLiteral("best"), QStringLiteral("**CRM**"), QStringLiteral("for"),
        QStringLiteral("small"), QStringLiteral("teams"), QStringLiteral("pipeline"), QStringLiteral("pricing"),
        QStringLiteral("integrations"), QStringLiteral("with"), QStringLiteral("email"), QStringLiteral("and"),
        QStringLiteral("automation."), QStringLiteral("- "), QStringLiteral("reporting,"), QStringLiteral("über"),
        QStringLiteral("contacts"), QStringLiteral("([source](https://example.com/review))"), QStringLiteral("\n\n"),
        QStringLiteral("free"), QStringLiteral("plan"), QStringLiteral("support"), QStringLiteral("hubs"),
    };
    // These spellings differ from the project's own names, so the two detection paths are compared
    // on more than exact copies.
    const QStringList names = QStringList{QStringLiteral("hubspot"), QStringLiteral("Hub-Spot CRM")} + p.competitors;
    // A fixed seed makes every run build the same answers, so rates from different runs can be
    // compared.
    QRandomGenerator random(20261001);
    QStringList out;
    out.reserve(answerCount);
    for (int i = 0; i < answerCount; ++i) {
        QString text;
        // A piece is added only while the text is still short, so the last one can overshoot. The
        // longest piece, the source link at 38 characters, plus its space is 39, which the extra
        // 40 covers.
        text.reserve(answerLength + 40);
        while (text.size() < answerLength) {
            // On average, one piece in 40 is a tracked name; the other 39 are filler words.
            if (random.bounded(40) == 0)
                text += names[random.bounded(int(names.size()))];
            else
                text += words[random.bounded(int(words.size()))];
            text += u' ';
        }
        out.append(text);
    }
    return out;
}

// Detection as the library does it, but with every pattern compiled afresh.
QStringList detectWithoutCache(const QString &text, const Project &p)
{
    struct Found {
        QString name;
        qsizetype offset;
    };
    // Gives the earliest match start over all the variants, or nothing when none of them matches.
    // A variant for which Metrics::pattern gives no source is skipped.
    const auto offset = [&](const QStringList &variants) {
        std::optional<qsizetype> best;
        for (const QString &v : variants) {
            const auto source = Metrics::pattern(v);
            if (!source)
                continue;
            // A new QRegularExpression is compiled on every call; this per-answer compile is the
            // cost the cache is measured against.
            const QRegularExpression re(*source, QRegularExpression::CaseInsensitiveOption
                                                     | QRegularExpression::UseUnicodePropertiesOption);
            const auto m = re.match(text);
            if (m.hasMatch() && (!best || m.capturedStart() < *best))
                best = m.capturedStart();
        }
        return best;
    };
    QList<Found> found;
    // The brand and its aliases count as one name, reported as the brand at the earliest offset of
    // any of them.
    if (const auto o = offset(QStringList{p.brand} + p.aliases))
        found.append({p.brand, *o});
    for (const QString &c : p.competitors) {
        if (const auto o = offset({c}))
            found.append({c, *o});
    }
    // On tied offsets, the stable sort keeps the order of appending: the brand first, then
    // competitors in project order.
    std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) { return a.offset < b.offset; });
    QStringList order;
    for (const Found &f : found)
        order.append(f.name);
    return order;
}

} // namespace

int main()
{
    const Project p = project();
    const QStringList texts = answers(p);

    // This warm-up runs before the timer starts, so the cached pass does not pay for the first
    // compiles.
    Metrics::detect(texts.first(), p.nameSet()); // fills the cache
    QElapsedTimer timer;
    timer.start();
    qint64 named = 0;
    // Each answer's order is kept so that the uncached pass can be checked against it, answer by
    // answer.
    QList<QStringList> cachedOrders;
    cachedOrders.reserve(texts.size());
    for (const QString &t : texts) {
        const auto d = Metrics::detect(t, p.nameSet());
        named += d.namesBrand();
        cachedOrders.append(d.order);
    }
    const double cachedSeconds = timer.nsecsElapsed() / 1e9;

    timer.restart();
    qint64 mismatches = 0;
    for (qsizetype i = 0; i < texts.size(); ++i)
        mismatches += detectWithoutCache(texts[i], p) != cachedOrders[i];
    const double uncachedSeconds = timer.nsecsElapsed() / 1e9;

    const double cachedRate = texts.size() / cachedSeconds;
    const double uncachedRate = texts.size() / uncachedSeconds;
    // Equals uncachedSeconds / cachedSeconds: for example, 2 s cached against 12 s uncached gives
    // 6, which passes the bound of 5.
    const double speedUp = cachedRate / uncachedRate;
    std::printf("detection: %lld answers of %d characters, 1 brand + %lld aliases + %lld competitors; brand named in %lld\n",
                qlonglong(texts.size()), answerLength, qlonglong(p.aliases.size()), qlonglong(p.competitors.size()),
                qlonglong(named));
    std::printf("  cached patterns:      %8.3f s  %10.0f answers/s\n", cachedSeconds, cachedRate);
    std::printf("  built per answer:     %8.3f s  %10.0f answers/s\n", uncachedSeconds, uncachedRate);
    std::printf("  speed-up:             %8.1fx (at least 5x expected)\n", speedUp);
    // Correctness is checked before speed, so a cache that is fast but detects differently still
    // fails the run.
    if (mismatches != 0) {
        std::printf("FAIL: %lld answers detected differently\n", qlonglong(mismatches));
        return 1;
    }
    if (speedUp < 5.0) {
        std::printf("FAIL: the pattern cache is less than 5 times faster\n");
        return 1;
    }
    return 0;
}
