/*
 * Turns Markdown answer text into three forms: a list of blocks, styled inline text, and one line
 * of plain text. blocks() splits the text at every line break and feeds each line to a
 * BlockReader, which holds the open paragraph, table or fence and emits Block values in text
 * order. inlineText() reads each line on its own through md4c, after escaping any block syntax,
 * and builds a StyledText from the span and text callbacks. plainText() combines the two: it
 * parses blocks, runs their text through inlineText, drops citations and control characters, and
 * joins the pieces with spaces.
 */
#include "Markdown.h"

#include "base/Text.h"

#include <QHashFunctions>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <md4c.h>

namespace corvane::Markdown {

// ---- blocks -----------------------------------------------------------------

Block Block::heading(int level, QString text)
{
    // Each factory sets only the fields its kind uses; the rest keep their defaults, so operator==
    // and qHash see them as equal defaults.
    Block b;
    b.kind = Kind::Heading;
    b.level = level;
    b.text = std::move(text);
    return b;
}

Block Block::paragraph(QString text)
{
    Block b;
    b.kind = Kind::Paragraph;
    b.text = std::move(text);
    return b;
}

Block Block::item(QString text, QString marker, int indent)
{
    Block b;
    b.kind = Kind::Item;
    b.text = std::move(text);
    b.marker = std::move(marker);
    b.indent = indent;
    return b;
}

Block Block::table(QStringList header, QList<QStringList> rows)
{
    Block b;
    b.kind = Kind::Table;
    b.header = std::move(header);
    b.rows = std::move(rows);
    return b;
}

Block Block::code(QString text)
{
    Block b;
    b.kind = Kind::Code;
    b.text = std::move(text);
    return b;
}

Block Block::rule()
{
    Block b;
    b.kind = Kind::Rule;
    return b;
}

// The row counts are compared first, so the loop below can index b.rows with a's indexes without
// going past its end.
bool operator==(const Block &a, const Block &b)
{
    if (a.kind != b.kind || a.level != b.level || a.indent != b.indent || a.rows.size() != b.rows.size())
        return false;
    if (!text::equal(a.text, b.text) || !text::equal(a.marker, b.marker) || !text::equal(a.header, b.header))
        return false;
    for (qsizetype i = 0; i < a.rows.size(); ++i) {
        if (!text::equal(a.rows[i], b.rows[i]))
            return false;
    }
    return true;
}

// Mixes the same fields that operator== compares, using text::hash for every string that
// operator== compares with text::equal.
size_t qHash(const Block &block, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, int(block.kind));
    seed = combine(seed, block.level);
    seed = combine(seed, block.indent);
    seed = combine(seed, text::hash(block.text));
    seed = combine(seed, text::hash(block.marker));
    for (const QString &cell : block.header)
        seed = combine(seed, text::hash(cell));
    for (const QStringList &row : block.rows) {
        // Each row's size goes in before its cells, so the rows ["a","b"],[] and ["a"],["b"] hash
        // differently even though their cells come in the same order.
        seed = combine(seed, row.size());
        for (const QString &cell : row)
            seed = combine(seed, text::hash(cell));
    }
    return seed;
}

namespace {

// The anchored pattern must cover the whole string, so "## Title" matches the heading pattern but
// "x ## y" does not.
QRegularExpression wholeLine(const char *pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(pattern)),
                              QRegularExpression::UseUnicodePropertiesOption);
}

// Every newline character ends a line by itself, so "\r\n" leaves an empty line between.
QStringList splitLines(const QString &text)
{
    // "a\nb" gives ["a","b"], a trailing break gives an empty last line, and empty text gives one
    // empty line, so every caller gets at least one line.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text::isLineBreak(text[i])) {
            lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    lines.append(text.mid(start));
    return lines;
}

QStringList tableCells(const QString &trimmed)
{
    // The caller passes a trimmed line that starts with '|', so the first character is dropped
    // unchecked; one trailing '|' goes too, and "| a | b |" gives ["a","b"].
    QStringView rest = QStringView(trimmed).mid(1);
    if (rest.endsWith(u'|'))
        rest.chop(1);
    QStringList cells;
    for (const QStringView cell : rest.split(u'|'))
        cells.append(text::trimmedBlanks(cell));
    return cells;
}

bool isSeparatorRow(const QStringList &cells)
{
    // Every cell must be non-empty, contain a dash, and hold nothing but dashes, colons and
    // spaces; "---" and ":--:" pass, but "" and "::" do not.
    for (const QString &cell : cells) {
        if (cell.isEmpty() || !cell.contains(u'-'))
            return false;
        for (const QChar c : cell) {
            if (c != u'-' && c != u':' && c != u' ')
                return false;
        }
    }
    return true;
}

// A line-by-line state machine: paragraph, tableRows and code hold the block that is still open,
// and every branch that starts another kind of block flushes the open ones first, so result stays
// in text order. finish() must follow the last read().
class BlockReader {
public:
    QList<Block> result;

    void endParagraph()
    {
        if (paragraph.isEmpty())
            return;
        // Lines of one paragraph are joined with single spaces, so wrapped lines become one text.
        result.append(Block::paragraph(paragraph.join(u' ')));
        paragraph.clear();
    }

    void endTable()
    {
        if (tableRows.isEmpty())
            return;
        // Rows are padded to the widest row, so the header and every row have the same count; rows
        // of 2 and 3 cells leave the first with one empty cell. The first kept row becomes the
        // header, even without a separator row.
        qsizetype width = 0;
        for (const QStringList &row : tableRows)
            width = std::max(width, row.size());
        for (QStringList &row : tableRows) {
            while (row.size() < width)
                row.append(QString());
        }
        QStringList header = tableRows.takeFirst();
        result.append(Block::table(std::move(header), std::move(tableRows)));
        // Clearing after the move leaves the list empty, so the next table starts with no rows.
        tableRows.clear();
    }

    void read(const QString &line)
    {
        // These statics are compiled once and shared by every call.
        static const QRegularExpression headingLine = wholeLine("(#{1,6})\\s+(.*)");
        // Three or more of the same character, with optional blanks between: "***", "- - -" and
        // "___" all match, but "-*-" does not.
        static const QRegularExpression ruleLine = wholeLine("(-\\s*){3,}|(\\*\\s*){3,}|(_\\s*){3,}");
        static const QRegularExpression bulletLine = wholeLine("[-*+\u2022]\\s+(.*)");
        static const QRegularExpression numberedLine = wholeLine("(\\d+[.)])\\s+(.*)");

        const QString trimmed = text::trimmedBlanks(line);
        // Inside a fence, each line is kept raw and untrimmed until a line whose trimmed form
        // starts with three backticks; no other syntax is looked for there.
        if (code) {
            if (trimmed.startsWith(QStringLiteral("```"))) {
                result.append(Block::code(code->join(u'\n')));
                code.reset();
            } else {
                code->append(line);
            }
            return;
        }
        if (trimmed.startsWith(QStringLiteral("```"))) {
            endParagraph();
            endTable();
            code = QStringList();
            return;
        }
        // A trimmed line that starts with '|' is a table row; a separator row such as "|---|:-:|"
        // is dropped, so only the content rows are kept.
        if (trimmed.startsWith(u'|')) {
            endParagraph();
            QStringList cells = tableCells(trimmed);
            if (!isSeparatorRow(cells))
                tableRows.append(std::move(cells));
            return;
        }
        // Any line that is not a table row closes an open table, a blank line included.
        endTable();
        if (trimmed.isEmpty()) {
            endParagraph();
            return;
        }
        // "#{1,6}" needs blanks after the hashes, so "#tag" and "#######x" fall through to a
        // paragraph; the level is the count of '#'. The rule check comes before the bullet check,
        // so "- - -" becomes a rule and not an item.
        if (const auto m = headingLine.match(trimmed); m.hasMatch()) {
            endParagraph();
            result.append(Block::heading(int(m.capturedLength(1)), m.captured(2)));
            return;
        }
        if (ruleLine.match(trimmed).hasMatch()) {
            endParagraph();
            result.append(Block::rule());
            return;
        }
        // Indentation is counted on the untrimmed line, with a tab weighing the same as a space,
        // two per level: four leading spaces before "- x" give indent 2.
        qsizetype leading = 0;
        while (leading < line.size() && (line[leading] == u' ' || line[leading] == u'\t'))
            ++leading;
        const int indent = int(leading / 2);
        if (const auto m = bulletLine.match(trimmed); m.hasMatch()) {
            endParagraph();
            // Every bullet marker becomes U+2022, while a numbered item keeps its own marker, "3."
            // or "3)".
            result.append(Block::item(m.captured(1), QStringLiteral("\u2022"), indent));
            return;
        }
        if (const auto m = numberedLine.match(trimmed); m.hasMatch()) {
            endParagraph();
            result.append(Block::item(m.captured(2), m.captured(1), indent));
            return;
        }
        // Any other text joins the open paragraph. Items take no continuation lines, so a plain
        // line right after an item starts a paragraph.
        paragraph.append(trimmed);
    }

    void finish()
    {
        // A fence left open at the end still yields a code block with the lines read so far.
        if (code) {
            result.append(Block::code(code->join(u'\n')));
            code.reset();
        }
        endParagraph();
        endTable();
    }

private:
    QStringList paragraph;
    QList<QStringList> tableRows;
    std::optional<QStringList> code; // present only inside a fenced block
};

} // namespace

QList<Block> blocks(const QString &text)
{
    BlockReader reader;
    for (const QString &line : splitLines(text))
        reader.read(line);
    reader.finish();
    return reader.result;
}

// ---- styled text ------------------------------------------------------------

StyledText StyledText::plain(const QString &text)
{
    StyledText styled;
    styled.append(text);
    return styled;
}

// Empty input adds nothing, so no run has zero length. Each run starts at the text's length before
// the append, so the runs stay contiguous over the whole text; appending "ab" and then "cd" with
// equal styles and link grows one run to {0,4}.
void StyledText::append(const QString &characters, Styles styles, const QString &link)
{
    if (characters.isEmpty())
        return;
    if (!runs.isEmpty() && runs.last().styles == styles && runs.last().link == link) {
        runs.last().length += characters.size();
    } else {
        runs.append(Run{text.size(), characters.size(), styles, link});
    }
    text += characters;
}

void StyledText::append(const StyledText &other)
{
    // Each run's slice is re-appended, so the first one merges with this text's last run when
    // their styles and links match.
    for (const Run &run : other.runs)
        append(other.text.mid(run.start, run.length), run.styles, run.link);
}

void StyledText::mark(qsizetype start, qsizetype length, Styles styles)
{
    // Clamping keeps the range inside the text and never reversed: with 10 characters, mark(8,5)
    // covers 8..10, and a negative length marks nothing.
    const qsizetype from = std::clamp<qsizetype>(start, 0, text.size());
    const qsizetype to = std::clamp<qsizetype>(start + std::max<qsizetype>(length, 0), from, text.size());
    if (from == to)
        return;
    StyledText marked;
    for (const Run &run : std::as_const(runs)) {
        const qsizetype runEnd = run.start + run.length;
        // Each run is split into before, inside and after parts. For a plain run 0..6 and a Strong
        // mark on 2..4, this gives "ab" plain, "cd" Strong and "ef" plain. Empty parts are dropped
        // by append, and runs outside the range merge back together.
        const qsizetype inFrom = std::clamp(from, run.start, runEnd);
        const qsizetype inTo = std::clamp(to, run.start, runEnd);
        marked.append(text.mid(run.start, inFrom - run.start), run.styles, run.link);
        marked.append(text.mid(inFrom, inTo - inFrom), run.styles | styles, run.link);
        marked.append(text.mid(inTo, runEnd - inTo), run.styles, run.link);
    }
    *this = std::move(marked);
}

QString plainString(const StyledText &styled)
{
    // Only the characters: styles and links are dropped.
    return styled.text;
}

// ---- inline Markdown --------------------------------------------------------

namespace {

// The HTML 4 named character references, plus "apos". Numeric references are
// decoded in full; a rarer name is left as it was written.
struct Entity {
    const char *name;
    char32_t codePoint;
};
// lower_bound in decodeEntity searches this table by strcmp, so it must stay sorted in byte order,
// with uppercase names before lowercase, or lookups miss entries.
constexpr Entity entities[] = {
    {"AElig", 0xC6}, {"Aacute", 0xC1}, {"Acirc", 0xC2}, {"Agrave", 0xC0}, {"Alpha", 0x391}, {"Aring", 0xC5},
    {"Atilde", 0xC3}, {"Auml", 0xC4}, {"Beta", 0x392}, {"Ccedil", 0xC7}, {"Chi", 0x3A7}, {"Dagger", 0x2021},
    {"Delta", 0x394}, {"ETH", 0xD0}, {"Eacute", 0xC9}, {"Ecirc", 0xCA}, {"Egrave", 0xC8}, {"Epsilon", 0x395},
    {"Eta", 0x397}, {"Euml", 0xCB}, {"Gamma", 0x393}, {"Iacute", 0xCD}, {"Icirc", 0xCE}, {"Igrave", 0xCC},
    {"Iota", 0x399}, {"Iuml", 0xCF}, {"Kappa", 0x39A}, {"Lambda", 0x39B}, {"Mu", 0x39C}, {"Ntilde", 0xD1},
    {"Nu", 0x39D}, {"OElig", 0x152}, {"Oacute", 0xD3}, {"Ocirc", 0xD4}, {"Ograve", 0xD2}, {"Omega", 0x3A9},
    {"Omicron", 0x39F}, {"Oslash", 0xD8}, {"Otilde", 0xD5}, {"Ouml", 0xD6}, {"Phi", 0x3A6}, {"Pi", 0x3A0},
    {"Prime", 0x2033}, {"Psi", 0x3A8}, {"Rho", 0x3A1}, {"Scaron", 0x160}, {"Sigma", 0x3A3}, {"THORN", 0xDE},
    {"Tau", 0x3A4}, {"Theta", 0x398}, {"Uacute", 0xDA}, {"Ucirc", 0xDB}, {"Ugrave", 0xD9},
    {"Upsilon", 0x3A5}, {"Uuml", 0xDC}, {"Xi", 0x39E}, {"Yacute", 0xDD}, {"Yuml", 0x178}, {"Zeta", 0x396},
    {"aacute", 0xE1}, {"acirc", 0xE2}, {"acute", 0xB4}, {"aelig", 0xE6}, {"agrave", 0xE0},
    {"alefsym", 0x2135}, {"alpha", 0x3B1}, {"amp", 0x26}, {"and", 0x2227}, {"ang", 0x2220}, {"apos", 0x27},
    {"aring", 0xE5}, {"asymp", 0x2248}, {"atilde", 0xE3}, {"auml", 0xE4}, {"bdquo", 0x201E}, {"beta", 0x3B2},
    {"brvbar", 0xA6}, {"bull", 0x2022}, {"cap", 0x2229}, {"ccedil", 0xE7}, {"cedil", 0xB8}, {"cent", 0xA2},
    {"chi", 0x3C7}, {"circ", 0x2C6}, {"clubs", 0x2663}, {"cong", 0x2245}, {"copy", 0xA9}, {"crarr", 0x21B5},
    {"cup", 0x222A}, {"curren", 0xA4}, {"dArr", 0x21D3}, {"dagger", 0x2020}, {"darr", 0x2193}, {"deg", 0xB0},
    {"delta", 0x3B4}, {"diams", 0x2666}, {"divide", 0xF7}, {"eacute", 0xE9}, {"ecirc", 0xEA},
    {"egrave", 0xE8}, {"empty", 0x2205}, {"emsp", 0x2003}, {"ensp", 0x2002}, {"epsilon", 0x3B5},
    {"equiv", 0x2261}, {"eta", 0x3B7}, {"eth", 0xF0}, {"euml", 0xEB}, {"euro", 0x20AC}, {"exist", 0x2203},
    {"fnof", 0x192}, {"forall", 0x2200}, {"frac12", 0xBD}, {"frac14", 0xBC}, {"frac34", 0xBE},
    {"frasl", 0x2044}, {"gamma", 0x3B3}, {"ge", 0x2265}, {"gt", 0x3E}, {"hArr", 0x21D4}, {"harr", 0x2194},
    {"hearts", 0x2665}, {"hellip", 0x2026}, {"iacute", 0xED}, {"icirc", 0xEE}, {"iexcl", 0xA1},
    {"igrave", 0xEC}, {"image", 0x2111}, {"infin", 0x221E}, {"int", 0x222B}, {"iota", 0x3B9},
    {"iquest", 0xBF}, {"isin", 0x2208}, {"iuml", 0xEF}, {"kappa", 0x3BA}, {"lArr", 0x21D0},
    {"lambda", 0x3BB}, {"lang", 0x2329}, {"laquo", 0xAB}, {"larr", 0x2190}, {"lceil", 0x2308},
    {"ldquo", 0x201C}, {"le", 0x2264}, {"lfloor", 0x230A}, {"lowast", 0x2217}, {"loz", 0x25CA},
    {"lrm", 0x200E}, {"lsaquo", 0x2039}, {"lsquo", 0x2018}, {"lt", 0x3C}, {"macr", 0xAF}, {"mdash", 0x2014},
    {"micro", 0xB5}, {"middot", 0xB7}, {"minus", 0x2212}, {"mu", 0x3BC}, {"nabla", 0x2207}, {"nbsp", 0xA0},
    {"ndash", 0x2013}, {"ne", 0x2260}, {"ni", 0x220B}, {"not", 0xAC}, {"notin", 0x2209}, {"nsub", 0x2284},
    {"ntilde", 0xF1}, {"nu", 0x3BD}, {"oacute", 0xF3}, {"ocirc", 0xF4}, {"oelig", 0x153}, {"ograve", 0xF2},
    {"oline", 0x203E}, {"omega", 0x3C9}, {"omicron", 0x3BF}, {"oplus", 0x2295}, {"or", 0x2228},
    {"ordf", 0xAA}, {"ordm", 0xBA}, {"oslash", 0xF8}, {"otilde", 0xF5}, {"otimes", 0x2297}, {"ouml", 0xF6},
    {"para", 0xB6}, {"part", 0x2202}, {"permil", 0x2030}, {"perp", 0x22A5}, {"phi", 0x3C6}, {"pi", 0x3C0},
    {"piv", 0x3D6}, {"plusmn", 0xB1}, {"pound", 0xA3}, {"prime", 0x2032}, {"prod", 0x220F}, {"prop", 0x221D},
    {"psi", 0x3C8}, {"quot", 0x22}, {"rArr", 0x21D2}, {"radic", 0x221A}, {"rang", 0x232A}, {"raquo", 0xBB},
    {"rarr", 0x2192}, {"rceil", 0x2309}, {"rdquo", 0x201D}, {"real", 0x211C}, {"reg", 0xAE},
    {"rfloor", 0x230B}, {"rho", 0x3C1}, {"rlm", 0x200F}, {"rsaquo", 0x203A}, {"rsquo", 0x2019},
    {"sbquo", 0x201A}, {"scaron", 0x161}, {"sdot", 0x22C5}, {"sect", 0xA7}, {"shy", 0xAD}, {"sigma", 0x3C3},
    {"sigmaf", 0x3C2}, {"sim", 0x223C}, {"spades", 0x2660}, {"sub", 0x2282}, {"sube", 0x2286},
    {"sum", 0x2211}, {"sup", 0x2283}, {"sup1", 0xB9}, {"sup2", 0xB2}, {"sup3", 0xB3}, {"supe", 0x2287},
    {"szlig", 0xDF}, {"tau", 0x3C4}, {"there4", 0x2234}, {"theta", 0x3B8}, {"thetasym", 0x3D1},
    {"thinsp", 0x2009}, {"thorn", 0xFE}, {"tilde", 0x2DC}, {"times", 0xD7}, {"trade", 0x2122},
    {"uArr", 0x21D1}, {"uacute", 0xFA}, {"uarr", 0x2191}, {"ucirc", 0xFB}, {"ugrave", 0xF9}, {"uml", 0xA8},
    {"upsih", 0x3D2}, {"upsilon", 0x3C5}, {"uuml", 0xFC}, {"weierp", 0x2118}, {"xi", 0x3BE},
    {"yacute", 0xFD}, {"yen", 0xA5}, {"yuml", 0xFF}, {"zeta", 0x3B6}, {"zwj", 0x200D}, {"zwnj", 0x200C},

};

QString codePointText(char32_t c)
{
    // Zero, values past U+10FFFF and surrogate code points become U+FFFD, because none of them can
    // stand alone as one character.
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    return QString::fromUcs4(&c, 1);
}

QString decodeEntity(const char *data, unsigned size)
{
    const QByteArray raw(data, int(size));
    // "&#65;" reads "65" in base 10, and "&#x41;" reads "41" in base 16, with the slice skipping
    // the prefix and the ';'. A value that fails to parse or overflows uint yields 0, which
    // becomes U+FFFD.
    if (raw.size() >= 4 && raw.startsWith("&#") && raw.endsWith(';')) {
        const bool hex = raw[2] == 'x' || raw[2] == 'X';
        bool ok = false;
        const uint value = raw.mid(hex ? 3 : 2, raw.size() - (hex ? 4 : 3)).toUInt(&ok, hex ? 16 : 10);
        return codePointText(ok ? char32_t(value) : 0);
    }
    if (raw.size() >= 3 && raw.startsWith('&') && raw.endsWith(';')) {
        // lower_bound returns the first name that is not less than the wanted one, so equality is
        // checked again; an unknown name such as "&foo;" falls through and is returned as written.
        const QByteArray name = raw.mid(1, raw.size() - 2);
        const auto end = std::end(entities);
        const auto it = std::lower_bound(std::begin(entities), end, name,
                                         [](const Entity &e, const QByteArray &n) { return std::strcmp(e.name, n.constData()) < 0; });
        if (it != end && name == it->name)
            return codePointText(it->codePoint);
    }
    return QString::fromUtf8(raw);
}

QString attributeText(const MD_ATTRIBUTE &attribute)
{
    QString out;
    // A null attribute text gives an empty string. md4c ends substr_offsets with an entry equal to
    // size, which stops the loop, and each piece in between is decoded by its type.
    if (!attribute.text)
        return out;
    for (int i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
        const MD_OFFSET begin = attribute.substr_offsets[i];
        const MD_OFFSET end = attribute.substr_offsets[i + 1];
        const char *piece = attribute.text + begin;
        switch (attribute.substr_types[i]) {
        case MD_TEXT_ENTITY:
            out += decodeEntity(piece, end - begin);
            break;
        case MD_TEXT_NULLCHAR:
            out += QChar(0xFFFD);
            break;
        default:
            out += QString::fromUtf8(piece, end - begin);
        }
    }
    return out;
}

// Counters rather than flags, so a span nested in another of the same kind keeps its style until
// the outer one closes. links is a stack, and text takes the innermost href.
struct InlineState {
    StyledText out;
    int emphasis = 0;
    int strong = 0;
    int code = 0;
    int strikethrough = 0;
    QStringList links;

    StyledText::Styles styles() const
    {
        StyledText::Styles s;
        s.setFlag(StyledText::Emphasis, emphasis > 0);
        s.setFlag(StyledText::Strong, strong > 0);
        s.setFlag(StyledText::Code, code > 0);
        s.setFlag(StyledText::Strikethrough, strikethrough > 0);
        return s;
    }
};

// Block events carry nothing needed here; returning 0 lets md4c go on, because a non-zero return
// from a callback stops md_parse.
int onBlock(MD_BLOCKTYPE, void *, void *)
{
    return 0;
}

int onSpan(MD_SPANTYPE type, void *detail, void *userdata, int step)
{
    // The same body handles both enter (step +1) and leave (step -1), so every counter comes back
    // to zero when its span closes.
    auto *state = static_cast<InlineState *>(userdata);
    switch (type) {
    case MD_SPAN_EM:
        state->emphasis += step;
        break;
    case MD_SPAN_STRONG:
        state->strong += step;
        break;
    case MD_SPAN_CODE:
        state->code += step;
        break;
    case MD_SPAN_DEL:
        state->strikethrough += step;
        break;
    case MD_SPAN_A:
        if (step > 0)
            state->links.append(attributeText(static_cast<MD_SPAN_A_DETAIL *>(detail)->href));
        else if (!state->links.isEmpty())
            state->links.removeLast();
        break;
    default: // an image shows its description as text
        break;
    }
    return 0;
}

int onEnterSpan(MD_SPANTYPE type, void *detail, void *userdata)
{
    return onSpan(type, detail, userdata, 1);
}

int onLeaveSpan(MD_SPANTYPE type, void *detail, void *userdata)
{
    return onSpan(type, detail, userdata, -1);
}

int onText(MD_TEXTTYPE type, const MD_CHAR *data, MD_SIZE size, void *userdata)
{
    // Hard and soft breaks both become "\n"; every piece takes the current styles and the
    // innermost open link, or no link.
    auto *state = static_cast<InlineState *>(userdata);
    QString characters;
    switch (type) {
    case MD_TEXT_NULLCHAR:
        characters = QChar(0xFFFD);
        break;
    case MD_TEXT_BR:
    case MD_TEXT_SOFTBR:
        characters = QStringLiteral("\n");
        break;
    case MD_TEXT_ENTITY:
        characters = decodeEntity(data, size);
        break;
    default:
        characters = QString::fromUtf8(data, qsizetype(size));
    }
    state->out.append(characters, state->styles(), state->links.isEmpty() ? QString() : state->links.last());
    return 0;
}

bool isIndentation(QChar c)
{
    return c == u' ' || c == u'\t';
}

// md4c reads whole documents; a line that would open a block there (heading,
// quote, list item, rule, fence, link definition) gets its opening character
// escaped, which inline reading shows as the character itself.
QString withoutBlockSyntax(const QString &line)
{
    // ruleStart matches "* * *" or "___"; numberStart matches one to nine digits followed by '.'
    // or ')' and then a blank or the end, and definitionStart matches a "[label]:" opening.
    static const QRegularExpression ruleStart = wholeLine("([*_])(?:[ \\t]*\\1){2,}[ \\t]*");
    static const QRegularExpression numberStart(QStringLiteral("^[0-9]{1,9}(?=[.)](?:[ \\t]|$))"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression definitionStart(QStringLiteral("^\\[(?:[^\\]\\\\]|\\\\.)*\\]:"),
                                                    QRegularExpression::UseUnicodePropertiesOption);
    // The only caller passes non-empty content, so line[0] exists.
    const QChar first = line[0];
    const auto escaped = [&] { return u'\\' + line; };
    switch (first.unicode()) {
    case u'#':
    case u'>':
    case u'+':
    case u'-':
    case u'=':
        // These characters are escaped wherever they start a line: '#' for headings, '>' for
        // quotes, '+' and '-' for list items.
        return escaped();
    case u'*':
        // '*' is escaped only when it would open a bullet ("* x" or a lone "*") or a rule, so
        // "*word*" still reads as emphasis.
        if (line.size() == 1 || isIndentation(line[1]) || ruleStart.match(line).hasMatch())
            return escaped();
        return line;
    case u'_':
        return ruleStart.match(line).hasMatch() ? escaped() : line;
    case u'`':
    case u'~': {
        qsizetype run = 0;
        // Three or more backticks with no further backtick on the line, or three or more tildes,
        // would open a fence: "```js" is escaped, but "```x```" stays as inline code.
        while (run < line.size() && line[run] == first)
            ++run;
        if (run >= 3 && (first == u'~' || !line.mid(run).contains(u'`')))
            return escaped();
        return line;
    }
    case u'[':
        return definitionStart.match(line).hasMatch() ? escaped() : line;
    default:
        // The escape goes after the digits: "1. x" becomes "1\. x", so md4c shows the dot and
        // reads no list.
        if (const auto m = numberStart.match(line); m.hasMatch())
            return line.left(m.capturedEnd()) + u'\\' + line.mid(m.capturedEnd());
        return line;
    }
}

// One line, read as the single paragraph it is once block syntax is neutral.
// Spaces and tabs around it are kept as they are, which md4c would drop.
StyledText inlineLine(const QString &line)
{
    // Leading and trailing blanks are cut off here and put back as plain text around the parsed
    // content.
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isIndentation(line[begin]))
        ++begin;
    while (end > begin && isIndentation(line[end - 1]))
        --end;
    StyledText out = StyledText::plain(line.left(begin));
    if (begin < end) {
        const QString content = line.mid(begin, end - begin);
        const QByteArray utf8 = withoutBlockSyntax(content).toUtf8();
        // Zero-initialised, then set to skip raw HTML, read strikethrough and never make indented
        // code blocks.
        MD_PARSER parser{};
        parser.abi_version = 0;
        parser.flags = MD_FLAG_NOHTML | MD_FLAG_STRIKETHROUGH | MD_FLAG_NOINDENTEDCODEBLOCKS;
        parser.enter_block = onBlock;
        parser.leave_block = onBlock;
        parser.enter_span = onEnterSpan;
        parser.leave_span = onLeaveSpan;
        parser.text = onText;
        InlineState state;
        // md_parse returns 0 on success; on failure the content goes in unstyled, so no text is
        // lost.
        if (md_parse(utf8.constData(), MD_SIZE(utf8.size()), &parser, &state) == 0)
            out.append(state.out);
        else
            out.append(content);
    }
    out.append(line.mid(end));
    return out;
}

} // namespace

StyledText inlineText(const QString &markdown)
{
    // The index runs to size inclusive, so the last line is always read, even when empty. Each
    // '\n' or '\r' ends a line on its own and is kept as a plain character, so "a\r\nb" reads "a",
    // "" and "b" with both break characters kept between them.
    StyledText out;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= markdown.size(); ++i) {
        if (i < markdown.size() && markdown[i] != u'\n' && markdown[i] != u'\r')
            continue;
        out.append(inlineLine(markdown.mid(start, i - start)));
        if (i < markdown.size())
            out.append(QString(markdown[i]));
        start = i + 1;
    }
    return out;
}

// ---- plain text -------------------------------------------------------------

namespace {

// A character reference can decode to a line break or another control
// character ("&#10;"); on the one line of plain text each becomes a blank.
QString onOneLine(QString s)
{
    // Controls, line separators and paragraph separators all become spaces, so decoded text stays
    // on one line.
    for (QChar &c : s) {
        const auto category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            c = u' ';
    }
    return s;
}

QString cleaned(const QString &markdown)
{
    // Answers cite their web sources as a Markdown link wrapped in parentheses.
    static const QRegularExpression citation(QStringLiteral("\\s*\\(\\[[^\\]]*\\]\\([^)]*\\)\\)"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    QString s = markdown;
    s.remove(citation);
    return text::trimmedBlanks(onOneLine(plainString(inlineText(s))));
}

} // namespace

// Headings, paragraphs and items are cleaned; table cells are cleaned, empty cells dropped, cells
// joined with " · " and rows with ". "; code is kept raw, line breaks included; rules add nothing.
// Empty pieces are skipped, and the rest are joined with single spaces.
QString plainText(const QString &text)
{
    QStringList pieces;
    for (const Block &block : blocks(text)) {
        QString piece;
        switch (block.kind) {
        case Block::Kind::Heading:
        case Block::Kind::Paragraph:
        case Block::Kind::Item:
            piece = cleaned(block.text);
            break;
        case Block::Kind::Table: {
            QStringList rows;
            for (const QStringList &row : QList<QStringList>{block.header} + block.rows) {
                QStringList cells;
                for (const QString &cell : row) {
                    const QString c = cleaned(cell);
                    if (!c.isEmpty())
                        cells.append(c);
                }
                rows.append(cells.join(QStringLiteral(" \u00B7 ")));
            }
            piece = rows.join(QStringLiteral(". "));
            break;
        }
        case Block::Kind::Code:
            piece = block.text;
            break;
        case Block::Kind::Rule:
            break;
        }
        if (!piece.isEmpty())
            pieces.append(piece);
    }
    return pieces.join(u' ');
}

} // namespace corvane::Markdown
