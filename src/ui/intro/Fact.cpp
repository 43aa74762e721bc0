/*
 * Builds a Fact card: a rounded card panel holding one row, the symbol on the left and the title
 * over the detail on the right. The three strings are moved into members before the row is built,
 * so the getters return exactly what the card shows.
 */
#include "ui/intro/Fact.h"

#include "ui/intro/IntroSymbol.h"
#include "ui/theme/TextBlock.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvane {

Fact::Fact(QString symbol, QString title, QString detail, QWidget *parent)
    : RoundedPanel(Theme::card, 16, 14, 0, parent), m_symbol(std::move(symbol)), m_title(std::move(title)),
      m_detail(std::move(detail))
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    // Top alignment keeps the symbol by the title when the detail wraps onto more lines.
    layout->addWidget(new IntroSymbol(m_symbol, 20, Theme::ink, 34), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new TextBlock(m_title, Theme::textFont(TextStyle::body, QFont::DemiBold), Theme::ink));
    texts->addWidget(new TextBlock(m_detail, Theme::textFont(TextStyle::callout), Theme::muted));
    // Stretch 1 gives the text column all the width the symbol leaves.
    layout->addLayout(texts, 1);
    stack()->addWidget(row);
}

} // namespace corvane
