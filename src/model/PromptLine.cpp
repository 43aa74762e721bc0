#include "PromptLine.h"

#include "Project.h"
#include "base/Text.h"

namespace corvane {

ParsedPromptLine parsePromptLine(const QString &line)
{
    QStringList words = text::withLineBreaksAs(line, u' ').split(u' ', Qt::SkipEmptyParts);
    ParsedPromptLine parsed;
    while (!words.isEmpty()) {
        const QString &last = words.last();
        // By user-perceived characters: "#" with a combining mark is not a "#".
        const QString first = text::graphemePrefix(last, 1);
        if (first != u"#" || text::graphemeCount(last) < 2)
            break;
        parsed.tags.prepend(last.mid(first.size()).toLower());
        words.removeLast();
    }
    parsed.text = words.join(u' ');
    return parsed;
}

QString promptLine(const Prompt &prompt)
{
    QStringList parts{prompt.text};
    for (const QString &tag : prompt.tags.value_or(QStringList()))
        parts.append(u'#' + tag);
    return parts.join(u' ');
}

} // namespace corvane
