#pragma once

// Outside text set inside the app's own sentences.

#include <QChar>
#include <QString>

namespace corvane {

// `text` between a first-strong isolate and its closing pop (U+2068 … U+2069), for every brand,
// prompt, domain or other outside text placed inside a sentence: a name in a right-to-left script
// then keeps its own direction without reordering the sentence's words and figures around it.
inline QString isolated(const QString &text)
{
    return QChar(0x2068) + text + QChar(0x2069);
}

} // namespace corvane
