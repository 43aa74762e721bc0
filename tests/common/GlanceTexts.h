#pragma once

// Reading what the widget's views show, for their tests and the widget program's.

#include "ui/theme/TextBlock.h"

#include <QStringList>
#include <QWidget>

namespace corvane::testing {

// The texts of the visible runs under `root`, top to bottom and left to right.
inline QStringList glanceTexts(const QWidget *root)
{
    QList<const TextBlock *> runs;
    for (const TextBlock *text : root->findChildren<TextBlock *>()) {
        if (text->isVisibleTo(root))
            runs.append(text);
    }
    const auto place = [root](const TextBlock *t) { return t->mapTo(root, QPoint(0, 0)); };
    std::stable_sort(runs.begin(), runs.end(), [&](const TextBlock *a, const TextBlock *b) {
        const QPoint pa = place(a);
        const QPoint pb = place(b);
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    QStringList texts;
    for (const TextBlock *t : runs)
        texts.append(t->text());
    return texts;
}

// The run named `name` under `root`, or null.
inline TextBlock *glanceText(const QWidget *root, const QString &name)
{
    return root->findChild<TextBlock *>(name);
}

} // namespace corvane::testing
