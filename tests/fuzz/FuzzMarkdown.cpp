// An assistant's answer as Markdown. The block parser never fails and gives
// blocks of the promised shapes; inline reading covers its text with runs and
// keeps every line break; the plain text is one line unless the answer holds
// fenced code.

#include "Fuzzing.h"
#include "analysis/Markdown.h"
#include "base/Text.h"

#include <QRegularExpression>
#include <algorithm>

using namespace corvane;
using namespace corvane::fuzzing;
using Markdown::Block;

namespace {

// Counts as a line end any of LF, VT, FF, CR (0x0A to 0x0D), NEL, the line separator and the
// paragraph separator, a wider set than lineBreaks uses.
bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool hasNewline(const QString &s)
{
    return std::any_of(s.cbegin(), s.cend(), isNewline);
}

// Counts "\n" and "\r" separately, so "a\r\nb" gives 2; since both sides of the comparison are
// counted the same way, a CRLF kept as CRLF still matches.
qsizetype lineBreaks(const QString &s)
{
    return s.count(u'\n') + s.count(u'\r');
}

// A character reference ("&#10;", "&NewLine;") may stand for any character.
bool hasCharacterReference(const QString &s)
{
    static const QRegularExpression reference(QStringLiteral("&#?[0-9A-Za-z]+;"));
    return s.contains(reference);
}

// Walks the runs with a running offset: each run must start where the one before ended and be
// non-empty, so runs (0,3) and (3,2) over a five-character text pass.
void checkStyled(const QString &markdown)
{
    const Markdown::StyledText styled = Markdown::inlineText(markdown);
    qsizetype at = 0;
    for (qsizetype i = 0; i < styled.runs.size(); ++i) {
        const auto &run = styled.runs[i];
        check(run.start == at && run.length > 0, "runs cover the text in order without gaps", markdown);
        if (i > 0) {
            const auto &before = styled.runs[i - 1];
            check(before.styles != run.styles || before.link != run.link, "neighbouring runs differ", markdown);
        }
        at += run.length;
    }
    check(at == styled.text.size(), "runs cover the whole text", markdown);
    check(Markdown::plainString(styled) == styled.text, "the plain string is the styled text's characters");
    // Only without references must the break counts match, so "a\nb" keeps exactly one break after
    // inline reading.
    if (!hasCharacterReference(markdown))
        check(lineBreaks(styled.text) == lineBreaks(markdown), "inline reading keeps every line break", markdown);
}

void checkBlock(const Block &block, const QString &source)
{
    switch (block.kind) {
    case Block::Kind::Heading:
        check(block.level >= 1 && block.level <= 6, "a heading's level is 1 to 6", source);
        check(!hasNewline(block.text), "a heading is one line", source);
        break;
    case Block::Kind::Paragraph:
        check(!block.text.isEmpty() && text::trimmedBlanks(block.text) == block.text,
              "a paragraph is trimmed and not empty", source);
        check(!hasNewline(block.text), "a paragraph's lines are joined on one line", source);
        break;
    case Block::Kind::Item: {
        // A number marker is digits followed by one dot or bracket, as in "12." or "3)"; the
        // Unicode option lets \d also match non-ASCII digits.
        static const QRegularExpression numbered(QStringLiteral("^\\d+[.)]$"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
        check(block.marker == QStringLiteral("\u2022") || numbered.match(block.marker).hasMatch(),
              "an item's marker is a bullet or a number with its dot or bracket", source);
        check(block.indent >= 0, "an item's indent is not negative", source);
        check(!hasNewline(block.text), "an item is one line", source);
        break;
    }
    case Block::Kind::Table:
        check(!block.header.isEmpty(), "a table has a header", source);
        for (const QStringList &row : block.rows)
            check(row.size() == block.header.size(), "every row of a table has as many cells as its header", source);
        // The header is put in front of the rows so its cells face the same one-line, no-pipe rule
        // as the body cells.
        for (const QStringList &row : QList<QStringList>{block.header} + block.rows)
            for (const QString &cell : row)
                check(!hasNewline(cell) && !cell.contains(u'|'), "a cell is one line without a pipe", source);
        break;
    case Block::Kind::Code:
    case Block::Kind::Rule:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString answer = QString::fromUtf8(bytes(data, size));

    const QList<Block> blocks = Markdown::blocks(answer);
    // An input of only blanks and line ends, the empty input included, must give no blocks at all.
    if (std::all_of(answer.cbegin(), answer.cend(), [](QChar c) { return text::isBlank(c) || isNewline(c); }))
        check(blocks.isEmpty(), "a blank text has no blocks", answer);
    bool hasCode = false;
    for (const Block &block : blocks) {
        checkBlock(block, answer);
        hasCode = hasCode || block.kind == Block::Kind::Code;
        if (block.kind == Block::Kind::Table) {
            // Table cells are read inline one at a time; code and rule blocks get no inline check.
            for (const QStringList &row : QList<QStringList>{block.header} + block.rows)
                for (const QString &cell : row)
                    checkStyled(cell);
        } else if (block.kind != Block::Kind::Code && block.kind != Block::Kind::Rule) {
            checkStyled(block.text);
        }
    }
    // The whole answer is also read inline on its own, apart from how it splits into blocks.
    checkStyled(answer);

    const QString plain = Markdown::plainText(answer);
    // Fenced code is the only block allowed to carry line ends into the plain text, so the
    // one-line rule applies only when no Code block was seen.
    if (!hasCode)
        check(!hasNewline(plain), "the plain text of an answer without fenced code is one line",
              answer + QStringLiteral("\n→ ") + plain);
    return 0;
}
