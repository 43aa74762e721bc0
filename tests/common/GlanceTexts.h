#pragma once

// Reading what the widget's views show, for their tests and the widget program's.

#include "ui/glance/GlanceText.h"

#include <QStringList>
#include <QWidget>

namespace corvane::testing {

// The texts of the visible runs under `root`, top to bottom and left to right.
inline QStringList glanceTexts(const QWidget *root)
{
    QList<const GlanceText *> runs;
    for (const GlanceText *text : root->findChildren<GlanceText *>()) {
        if (text->isVisibleTo(root))
            runs.append(text);
    }
    const auto place = [root](const GlanceText *t) { return t->mapTo(root, QPoint(0, 0)); };
    std::stable_sort(runs.begin(), runs.end(), [&](const GlanceText *a, const GlanceText *b) {
        const QPoint pa = place(a);
        const QPoint pb = place(b);
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    QStringList texts;
    for (const GlanceText *t : runs)
        texts.append(t->text());
    return texts;
}

// The run named `name` under `root`, or null.
inline GlanceText *glanceText(const QWidget *root, const QString &name)
{
    return root->findChild<GlanceText *>(name);
}

} // namespace corvane::testing
