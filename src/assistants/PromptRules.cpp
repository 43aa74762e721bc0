/*
 * Holds the six kind names, the rules text a model is given, and the steps that turn a model's
 * reply into prompt lines. The names are listed in Kind's order, so an index converts both ways.
 * extractJSON decodes the span from the first "{" to the last "}", and stringsIn reads string
 * arrays out of the result. cleanPrompts runs every entry through cleanPrompt with one shared
 * vague-wording pattern, then passes the survivors to cleanPromptTexts. cleanPrompt strips a
 * model-written tag, a list marker and surrounding quotes, drops unusable texts, and appends "
 * #kind" only for a known kind.
 */
#include "PromptRules.h"

#include "OutsideJSON.h"
#include "base/AppError.h"
#include "base/Text.h"
#include "matching/NameScanner.h"
#include "model/Cleaning.h"
#include "model/PromptLine.h"

#include <QVarLengthArray>
#include <numeric>

namespace corvane::BrandResearch {

namespace {

// Counted in graphemes, so a text of eight visible characters or fewer is dropped.
constexpr qsizetype minimumPromptCharacters = 9;

// Straight and curly double quotes, the straight single quote and any whitespace are trimmed from
// both ends; curly single quotes stay.
bool isTrimmedFromPrompt(QChar c)
{
    return c == u'"' || c == u'\u201C' || c == u'\u201D' || c == u'\'' || c.isSpace();
}

} // namespace

const QStringList &kindNames()
{
    static const QStringList names{QStringLiteral("best"),  QStringLiteral("problem"),      QStringLiteral("usecase"),
                                   QStringLiteral("price"), QStringLiteral("alternatives"), QStringLiteral("compare")};
    return names;
}

QString kindName(Kind kind)
{
    // The enumerator's value is the index into kindNames, so the two orders must match.
    return kindNames().at(int(kind));
}

std::optional<Kind> kindNamed(const QString &name)
{
    // The match is exact and case-sensitive; cleanPrompt lowercases the kind before asking. An
    // unknown name gives nullopt.
    const int index = kindNames().indexOf(name);
    if (index < 0)
        return std::nullopt;
    return Kind(index);
}

// The count appears in the opening line and again in the scaling of the mix, which is written for
// twelve prompts (3+3+2+1+2+1).
QString promptRules(int count)
{
    const QString n = QString::number(count);
    return QStringList{
        QStringLiteral("Write ") + n
            + QStringLiteral(" prompts: things real people type into ChatGPT while looking for a product like this, "
                             "before they know the brand exists."),
        QStringLiteral("- Write the way people actually type: casual, lowercase is fine, often first person with a "
                       "detail about their situation (\"my dad\", \"for my 3 person team\", \"on iphone\", \"at work\")."),
        QStringLiteral("- Every prompt must make sense on its own to someone who has never seen the website: name the "
                       "kind of product or describe the problem. Never write \"this tool\", \"this app\", \"this "
                       "technology\" or \"this service\"."),
        QStringLiteral("- Keep most under 15 words. Two or three can be longer and tell a short story."),
        QStringLiteral("- Never name the brand. Competitor names are allowed only in alternatives and compare prompts."),
        QStringLiteral("- Use what the website says: who it's for, the platforms, the main features, the price."),
        QStringLiteral("- Mix the kinds: best (3), problem (3, describe the problem without naming the product type), "
                       "usecase (2), price (1), alternatives (2), compare (1). Scale the mix to ")
            + n + QStringLiteral(" prompts."),
        QStringLiteral("Examples for a meal-kit company, a different market, for the style only:"),
        QStringLiteral("best: best meal kit for a family of 4 with picky kids"),
        QStringLiteral("problem: i get home at 8 and end up ordering takeout every night, how do i stop"),
        QStringLiteral("usecase: healthy dinners i can make in 20 minutes after the gym"),
        QStringLiteral("price: cheapest meal kit that isnt a subscription"),
        QStringLiteral("alternatives: hellofresh alternatives with less packaging"),
        QStringLiteral("compare: home chef vs blue apron for a couple"),
    }
        .join(u'\n');
}

JSON extractJSON(const QString &reply)
{
    const AppError notJSON(QStringLiteral("The reply wasn't the JSON Corvane asked for."));
    // Text around the object, such as a sentence or a code fence, is ignored: for `Sure:
    // {"prompts": []} ok` the slice is `{"prompts": []}`.
    const qsizetype open = reply.indexOf(u'{');
    const qsizetype close = reply.lastIndexOf(u'}');
    if (open < 0 || close < 0 || close <= open)
        throw notJSON;
    JSON value;
    try {
        // Lone surrogates become U+FFFD here, and any decoding Error is turned into the same
        // AppError.
        value = decodeOutsideJSON(reply.mid(open, close - open + 1).toUtf8());
    } catch (const Error &) {
        throw notJSON;
    }
    if (!value.objectValue())
        throw notJSON;
    return value;
}

// Non-string elements are skipped, so ["a", 3, "b"] gives ["a", "b"]; a missing key or a non-array
// value gives an empty list.
QStringList stringsIn(const JSON &object, const QString &key)
{
    QStringList strings;
    if (const auto list = object[key]; list && list->arrayValue())
        for (const JSON &item : *list->arrayValue())
            if (const auto s = item.stringValue())
                strings.append(*s);
    return strings;
}

std::optional<QString> cleanPrompt(const JSON &entry, const QStringList &names,
                                   const std::optional<QRegularExpression> &vaguePattern)
{
    // A bare string is its own text. For an object, the text is its "text" member, and an object
    // without one is dropped.
    std::optional<QString> typed = entry.stringValue();
    if (entry.objectValue())
        typed = entry.stringAt({QStringLiteral("text")});
    if (!typed)
        return std::nullopt;

    // A tag the model wrote into the text is not trusted; the kind says it.
    QString text = parsePromptLine(*typed).text;
    // Removes one leading number ("1." or "2)") or bullet ("-", "*", "•") together with the spaces
    // after it, so "3) best crm for dentists" keeps only "best crm for dentists".
    static const QRegularExpression listMarker(QStringLiteral(R"(^(\d+[.)]|[-*•])\s*)"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    text.remove(listMarker);

    // Trimming runs after the marker is removed, so in `- "best crm"` the quotes also go.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmedFromPrompt(text[begin]))
        ++begin;
    while (end > begin && isTrimmedFromPrompt(text[end - 1]))
        --end;
    text = text.mid(begin, end - begin);

    // "best crm" (8 graphemes) is dropped as too short, and any text without a space is dropped as
    // a single word.
    if (text::graphemeCount(text) < minimumPromptCharacters || !text.contains(u' '))
        return std::nullopt;
    // A question that names the brand measures nothing. The scanner makes no pattern for a name
    // longer than the question could hold, as a name from sync or import may be.
    const NameScanner scanner(names);
    // Every name index from 0 to size()-1 is checked, so a match on any brand name or alias drops
    // the prompt.
    QVarLengthArray<int, 8> all(scanner.size());
    std::iota(all.begin(), all.end(), 0);
    if (scanner.matchesAny(text, all))
        return std::nullopt;
    // This check is skipped when cleanPrompts had to drop its pattern as invalid.
    if (vaguePattern && vaguePattern->match(text).hasMatch())
        return std::nullopt;

    if (entry.objectValue()) {
        QString kind;
        // Only letters are kept, so " Use-Case " becomes "usecase" and matches a kind. An unknown
        // kind leaves the text untagged rather than dropping it.
        for (const char32_t c : entry.stringAt({QStringLiteral("kind")}).value_or(QString()).toLower().toUcs4())
            if (QChar::isLetter(c))
                kind += QStringView(QChar::fromUcs4(c));
        if (kindNamed(kind))
            return text + QStringLiteral(" #") + kind;
    }
    return text;
}

QStringList cleanPrompts(const QList<JSON> &entries, const QStringList &names)
{
    // Built once per call and shared by every entry. It matches phrases such as "this app" or
    // "these kind of" in any letter case.
    std::optional<QRegularExpression> vague(QRegularExpression(
        QStringLiteral(R"(\bth(is|ese) (tool|app|technology|service|product|platform|software|type of|kind of))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption));
    // An invalid pattern is not used; cleaning then skips only the vague-wording check.
    if (!vague->isValid())
        vague.reset();
    QStringList lines;
    for (const JSON &entry : entries)
        if (auto line = cleanPrompt(entry, names, vague))
            lines.append(*line);
    return cleanPromptTexts(lines);
}

} // namespace corvane::BrandResearch
