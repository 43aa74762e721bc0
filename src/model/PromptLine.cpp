#include "PromptLine.h"

#include "Project.h"
#include "base/Text.h"

#include <algorithm>

namespace corvane {

namespace {

bool partsWords(QChar c)
{
    // Most characters are letters of a word: those are known without the full test.
    const char16_t u = c.unicode();
    if (u > u' ' && u < 0x85)
        return false;
    return u == u' ' || text::isLineBreak(c);
}

// The words of `line` before `end` (which ends a word, or is 0) joined by single spaces: the line
// itself up to there when it is written so already, in one copy otherwise.
QString joinedWords(const QString &line, qsizetype end)
{
    bool joined = end == 0 || !partsWords(line[0]);
    for (qsizetype i = 1; joined && i < end; ++i)
        joined = line[i] == u' ' ? line[i - 1] != u' ' : !partsWords(line[i]);
    if (joined)
        return line.left(end);
    QString words;
    words.reserve(end);
    qsizetype i = 0;
    while (i < end) {
        while (i < end && partsWords(line[i]))
            ++i;
        const qsizetype start = i;
        while (i < end && !partsWords(line[i]))
            ++i;
        if (start == i)
            break;
        if (!words.isEmpty())
            words += u' ';
        words.append(line.constData() + start, i - start);
    }
    return words;
}

// The text of `line`, and its tags into `tags` when given. The tags are read from the end, each
// word where it stands, and the text before them is copied at most once: a tag of any length costs
// one copy, or none when only the text is wanted.
QString readLine(const QString &line, QStringList *tags)
{
    qsizetype end = line.size();
    while (true) {
        while (end > 0 && partsWords(line[end - 1]))
            --end;
        qsizetype start = end;
        while (start > 0 && !partsWords(line[start - 1]))
            --start;
        if (start == end)
            break;
        const QString word = QString::fromRawData(line.constData() + start, end - start);
        // By user-perceived characters: "#" with a combining mark is not a "#", and a tag has a
        // character after it.
        const QString first = text::graphemePrefix(word, 1);
        if (first != u"#" || first.size() == word.size())
            break;
        if (tags)
            tags->prepend(word.mid(first.size()).toLower());
        end = start;
    }
    return joinedWords(line, end);
}

// A line from outside (sync, import) can be any length, and the editors write and read each line
// they show again and again: the last few long lines are kept with what they were written from
// and what they hold, so that writing or reading one again costs no copy of its words. Only lines
// that own their characters are kept; one sharing a kept line's characters is that line.
constexpr qsizetype keptFrom = 10000;
constexpr qsizetype keptLines = 4;

bool same(const QString &a, const QString &b)
{
    return a.data_ptr().isSharedWith(b.data_ptr()) || a == b;
}

struct KeptLine {
    QString line;
    ParsedPromptLine parsed;
};

ParsedPromptLine keptParse(const QString &line)
{
    thread_local QList<KeptLine> kept;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (same(kept[i].line, line)) {
            kept.move(i, 0);
            return kept.front().parsed;
        }
    }
    KeptLine read{line, {}};
    read.parsed.text = readLine(line, &read.parsed.tags);
    if (kept.size() == keptLines)
        kept.removeLast();
    kept.prepend(read);
    return read.parsed;
}

struct KeptPrompt {
    QString text;
    QStringList tags;
    QString line;
};

QString writtenLine(const QString &text, const QStringList &tags, qsizetype size)
{
    QString line;
    line.reserve(size);
    line += text;
    for (const QString &tag : tags) {
        line += QLatin1String(" #");
        line += tag;
    }
    return line;
}

} // namespace

ParsedPromptLine parsePromptLine(const QString &line)
{
    if (line.size() >= keptFrom && line.data_ptr().isMutable())
        return keptParse(line);
    ParsedPromptLine parsed;
    parsed.text = readLine(line, &parsed.tags);
    return parsed;
}

QString promptLineText(const QString &line)
{
    if (line.size() >= keptFrom && line.data_ptr().isMutable())
        return keptParse(line).text;
    return readLine(line, nullptr);
}

QString promptLine(const Prompt &prompt)
{
    // Written in one piece: a tag of any length is copied once.
    const QStringList tags = prompt.tags.value_or(QStringList());
    qsizetype size = prompt.text.size();
    for (const QString &tag : tags)
        size += 2 + tag.size();
    if (size < keptFrom)
        return writtenLine(prompt.text, tags, size);
    thread_local QList<KeptPrompt> kept;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const KeptPrompt &k = kept[i];
        if (same(k.text, prompt.text) && k.tags.size() == tags.size()
            && std::equal(k.tags.cbegin(), k.tags.cend(), tags.cbegin(), same)) {
            kept.move(i, 0);
            return kept.front().line;
        }
    }
    KeptPrompt written{prompt.text, tags, writtenLine(prompt.text, tags, size)};
    if (kept.size() == keptLines)
        kept.removeLast();
    kept.prepend(written);
    return written.line;
}

} // namespace corvane
