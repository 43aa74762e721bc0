#pragma once

// A prompt as the editors show it: one line of its text followed by its tags
// written as "#" words, such as "best crm for agencies #agency #smb".

#include <QString>
#include <QStringList>

namespace corvane {

struct Prompt;

struct ParsedPromptLine {
    QString text;
    QStringList tags; // lower case, without the "#", in the line's order
};

// Words are split at spaces and line breaks (a tab joins words): a prompt is
// one line, so a break pasted or generated into it parts words as a space
// does and never reaches a text or a tag. Reading from the end, every word
// that begins with "#" and has at least two characters is a tag; the first
// word that is not ends the tags. The text is the other words joined by
// single spaces, so a lone "#" stays part of it. Never fails.
ParsedPromptLine parsePromptLine(const QString &line);
// The text that parsePromptLine() reads, without the tags.
QString promptLineText(const QString &line);

// The prompt's text followed by " #tag" for each tag.
QString promptLine(const Prompt &prompt);

} // namespace corvane
