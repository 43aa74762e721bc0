/*
 * Normalises lists of names and prompt texts. Names compare by nameKey, and prompts compare by
 * lowercased canonical text. In both cases the first trimmed spelling is kept, and blank entries
 * are skipped. withoutControlCharacters strips control characters but keeps tabs and line breaks.
 */
#include "Cleaning.h"

#include "base/Text.h"

#include <QSet>

namespace corvane {

QString nameKey(const QString &name)
{
    QString key;
    for (const QString &character : text::graphemes(text::folded(name))) {
        // Each grapheme is kept or dropped by its first code point alone, so the marks combined
        // with a kept letter stay with it.
        const char32_t first = QStringView(character).toUcs4().value(0);
        if (text::isAlphabeticOrNumeric(first))
            key += character;
    }
    return key;
}

QStringList cleanNames(const QStringList &names, const QStringList &excluding)
{
    QSet<QString> seen;
    // Excluded names only seed the set of seen keys: they block matching names but never appear in
    // the output.
    for (const QString &name : excluding)
        seen.insert(nameKey(name));
    QStringList out;
    for (const QString &name : names) {
        const QString trimmed = name.trimmed();
        const QString key = nameKey(trimmed);
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        out.append(trimmed);
    }
    return out;
}

QString withoutControlCharacters(const QString &text)
{
    const auto dropped = [&](qsizetype i) {
        const QChar c = text.at(i);
        if (c.category() != QChar::Other_Control || c == u'\t' || c == u'\n')
            return false;
        // A carriage return survives only when a line feed follows it. For example, "a\r\nb" is
        // unchanged, but "a\rb" becomes "ab".
        return c != u'\r' || i + 1 == text.size() || text.at(i + 1) != u'\n';
    };
    qsizetype i = 0;
    // The text is returned as it is when nothing needs dropping, and it is copied only from the
    // first dropped character on.
    while (i < text.size() && !dropped(i))
        ++i;
    if (i == text.size())
        return text;
    QString out = text.left(i);
    for (; i < text.size(); ++i) {
        if (!dropped(i))
            out += text.at(i);
    }
    return out;
}

QStringList cleanPromptTexts(const QStringList &texts)
{
    QSet<QString> seen;
    QStringList out;
    for (const QString &t : texts) {
        const QString trimmed = t.trimmed();
        if (trimmed.isEmpty())
            continue;
        // "Hello" and " HELLO " give the same key, so only "Hello" is kept.
        const QString lower = text::canonical(trimmed.toLower());
        if (seen.contains(lower))
            continue;
        seen.insert(lower);
        out.append(trimmed);
    }
    return out;
}

} // namespace corvane
