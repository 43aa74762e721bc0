// Checks 54 to 60: a typed website as its homepage address, what is read
// from a homepage, a research reply turned into a brand profile with tagged
// prompts, a failed research call, and, when an on-device model is there, the
// sentiment and brands it reads in an answer; without one, the line saying why.

#include "CannedProvider.h"
#include "RunContext.h"
#include "assistants/Analyzer.h"
#include "assistants/BrandResearch.h"
#include "assistants/Homepage.h"
#include "assistants/LanguageModel.h"

namespace corvane::SelfTest {

namespace {

// The example brand's site: its first label is the brand's name run together.
const QString brandDomain = QStringLiteral("soundpebble.com");

// The address a typed website is expected to reduce to: the scheme joined to the bare domain, with
// no trailing slash, path or query.
QString homepage()
{
    return QStringLiteral("https://") + brandDomain;
}

QString homepageHTML()
{
    // The markup tests what the page reader keeps and what it skips: a title with the brand after
    // a bar, an escaped ampersand in the description, a script and a style whose text must stay
    // out of the page text, a nav, one heading and a numeric dash entity.
    return QStringList{
        QStringLiteral("<html><head><title>Live captions for every conversation | Sound Pebble</title>"),
        QStringLiteral("<meta name=\"description\" content=\"Real-time captions for people who are deaf or hard of "
                       "hearing &amp; their families.\">"),
        QStringLiteral("<script>var tracking = \"ignore me\";</script><style>h1{color:red}</style></head>"),
        QStringLiteral("<body><nav>Home</nav><h1>Hear every word</h1><p>Captions on iPhone &#8211; even "
                       "offline.</p></body></html>"),
    }
        .join(u'\n');
}

// A reply wrapped in words and a fenced block, as assistants write them.
QString researchReply()
{
    // The JSON follows a chat preamble inside a fenced block. It lists the brand among its own
    // competitors and mixes object prompts with a bare numbered string. It also holds one prompt
    // that names the brand and one that says "this technology", so the parser has each case to
    // drop or reshape.
    return QStringLiteral(R"(Here you go:
```json
{
  "brand": "Sound Pebble",
  "aliases": ["SoundPebble"],
  "summary": "Live captions for deaf and hard of hearing people.",
  "competitors": ["Ava", "Live Transcribe", "Sound Pebble"],
  "prompts": [
    {"kind": "best", "text": "best live caption app for iphone for my deaf dad"},
    {"kind": "problem", "text": "i cant follow conversations in loud restaurants, what helps"},
    {"kind": "alternatives", "text": "ava alternatives that work offline"},
    {"kind": "best", "text": "is sound pebble any good"},
    {"kind": "usecase", "text": "how accurate is this technology for accents"},
    "2. free captioning app for zoom calls #price"
  ]
}
```)");
}

QStringList expectedPrompts()
{
    // From the six reply prompts, each object prompt gains its kind as a tag, and the numbered
    // string loses both its "2. " prefix and its own tag. The brand-naming prompt and the "this
    // technology" prompt are gone.
    return {
        QStringLiteral("best live caption app for iphone for my deaf dad #best"),
        QStringLiteral("i cant follow conversations in loud restaurants, what helps #problem"),
        QStringLiteral("ava alternatives that work offline #alternatives"),
        QStringLiteral("free captioning app for zoom calls"),
    };
}

void websiteChecks(RunContext &run)
{
    // Leading and trailing spaces, capitals, a path and a query all have to go for the address to
    // equal homepage().
    const QString typed = QStringLiteral(" SoundPebble.com/pricing?x=1 ");
    const auto address = BrandResearch::homepageURL(typed);
    // The check also requires that the phrase "not a site" yields no address at all.
    run.check(address && address->toString() == homepage()
                  && !BrandResearch::homepageURL(QStringLiteral("not a site")).has_value(),
              QStringLiteral("website input normalised to the homepage"));

    const SitePage page(homepageHTML(), QUrl(homepage()));
    // Kept on the run because researchChecks passes run.page to both research calls.
    run.page = page;
    // The entities must come out as a real ampersand and a real dash, and the script's text must
    // not reach the page text.
    run.check(page.guessedBrand() == QStringLiteral("Sound Pebble") && page.description
                  && page.description->contains(QStringLiteral("hard of hearing & their"))
                  && page.headings == QStringList{QStringLiteral("Hear every word")}
                  && page.text.contains(QStringLiteral("iPhone – even offline"))
                  && !page.text.contains(QStringLiteral("ignore me")),
              QStringLiteral("homepage read: brand ") + page.guessedBrand() + QStringLiteral(", headings ")
                  + listForm(page.headings));
}

void profileChecks(RunContext &run, const BrandProfile &profile)
{
    // The brand repeated in the reply's competitor list must be dropped, leaving two competitors.
    // The source must read ChatGPT, with no problem set.
    run.check(profile.brand == QStringLiteral("Sound Pebble") && profile.aliases == QStringList{QStringLiteral("SoundPebble")}
                  && profile.competitors == QStringList{QStringLiteral("Ava"), QStringLiteral("Live Transcribe")}
                  && profile.source == QStringLiteral("ChatGPT") && !profile.problem,
              QStringLiteral("research: ") + profile.brand + QStringLiteral(" vs ") + listForm(profile.competitors));
    run.check(profile.prompts == expectedPrompts(),
              QStringLiteral("prompts tagged by kind; brand-naming and \"this technology\" prompts dropped: %1")
                  .arg(profile.prompts.size()));
}

void draftCheck(RunContext &run, const BrandProfile &draft)
{
    // A reply with no JSON must still give the brand name, no prompts, and a problem text saying
    // research failed.
    run.check(draft.brand == QStringLiteral("Sound Pebble") && draft.prompts.isEmpty() && draft.problem
                  && draft.problem->contains(QStringLiteral("ChatGPT couldn't research it")),
              QStringLiteral("a failed research call still leaves a draft to finish by hand"));
}

void onDeviceChecks(RunContext &run, const Analyzer::Result &positive, const Analyzer::Result &negative)
{
    run.check(positive.sentiment == QStringLiteral("positive") && negative.sentiment == QStringLiteral("negative"),
              QStringLiteral("on-device sentiment: ") + positive.sentiment.value_or(QStringLiteral("-"))
                  + QStringLiteral(" / ") + negative.sentiment.value_or(QStringLiteral("-")));
    // The competitor has to be found although read is given an empty list of known names.
    run.check(positive.brands.contains(QStringLiteral("Pipedrive")),
              QStringLiteral("on-device brands named: ") + listForm(positive.brands));
}

} // namespace

QCoro::Task<> researchChecks(RunContext &run)
{
    websiteChecks(run);

    // This call must follow websiteChecks, which sets run.page. The canned provider is built with
    // researchReply() as its text.
    const BrandProfile profile = co_await BrandResearch::research(
        brandDomain, run.page, std::nullopt, std::make_shared<CannedProvider>(researchReply()), false);
    profileChecks(run, profile);

    const BrandProfile draft = co_await BrandResearch::research(
        brandDomain, run.page, std::nullopt, std::make_shared<CannedProvider>(QStringLiteral("Sorry, I can't.")), false);
    draftCheck(run, draft);

    // When unavailableReason gives a reason, only that reason is printed and the last two checks
    // are skipped without failing the run.
    if (const auto reason = Analyzer::unavailableReason(run.onDevice->availability())) {
        run.print(QStringLiteral("skip on-device sentiment: ") + *reason);
        co_return;
    }
    // The example brand of both answers: one praises it and names a competitor, the other warns
    // against it and recommends that competitor.
    const QString brand = QStringLiteral("HubSpot");
    const Analyzer::Result positive = co_await Analyzer::read(
        QStringLiteral("HubSpot is the best choice here: easy, free to start, and loved by small teams. Pipedrive is "
                       "fine too."),
        brand, QStringList(), run.onDevice);
    const Analyzer::Result negative = co_await Analyzer::read(
        QStringLiteral("Avoid HubSpot: it gets expensive fast and support is slow. Pipedrive is a better pick."), brand,
        QStringList(), run.onDevice);
    onDeviceChecks(run, positive, negative);
}

} // namespace corvane::SelfTest
