/*
 * Parses the line once into its text and tags and lays them out in a row: the text in a wrapping
 * block that takes the spare width, then one muted one-line "#tag" block per tag; shownTexts()
 * reads those blocks back.
 */
#include "PromptText.h"

#include "model/PromptLine.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>

namespace corvane {

PromptText::PromptText(QString line, QWidget *parent) : QWidget(parent), m_line(std::move(line))
{
    const ParsedPromptLine parsed = parsePromptLine(m_line);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *text = new TextBlock(parsed.text, Theme::textFont(TextStyle::body), Theme::ink, TextFit::wrapped, this);
    text->setWordsMayBreak(true);
    // Stretch 1 gives all spare width to the text, keeping the tags together at the row's end.
    row->addWidget(text, 1);
    for (const QString &tag : parsed.tags) {
        auto *label = new TextBlock(u'#' + tag, Theme::monoFont(11), Theme::muted, TextFit::line, this);
        row->addWidget(label, 0, Qt::AlignVCenter);
    }
}

// Reads direct TextBlock children in the order they were made, so the text comes first, then each
// tag as laid out.
QStringList PromptText::shownTexts() const
{
    QStringList out;
    for (const TextBlock *block : findChildren<TextBlock *>(Qt::FindDirectChildrenOnly))
        out.append(block->text());
    return out;
}

} // namespace corvane
