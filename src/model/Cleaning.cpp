#include "Cleaning.h"

#include "Text.h"

#include <QSet>

namespace corvane {

QString nameKey(const QString &name)
{
    QString key;
    for (const QString &character : text::graphemes(text::folded(name))) {
        const char32_t first = QStringView(character).toUcs4().value(0);
        if (text::isAlphabeticOrNumeric(first))
            key += character;
    }
    return key;
}

QStringList cleanNames(const QStringList &names, const QStringList &excluding)
{
    QSet<QString> seen;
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

QStringList cleanPromptTexts(const QStringList &texts)
{
    QSet<QString> seen;
    QStringList out;
    for (const QString &t : texts) {
        const QString trimmed = t.trimmed();
        if (trimmed.isEmpty())
            continue;
        const QString lower = text::canonical(trimmed.toLower());
        if (seen.contains(lower))
            continue;
        seen.insert(lower);
        out.append(trimmed);
    }
    return out;
}

} // namespace corvane
