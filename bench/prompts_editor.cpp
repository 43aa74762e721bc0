// How fast a prompts editor of 500 lines comes on screen and scrolls: the first frame must not wait
// for every row, and a scroll step must stay within a frame.

#include "Screens.h"

#include "ui/editors/PromptLineRow.h"
#include "ui/editors/PromptsEditor.h"

#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdio>

using namespace corvane;
using namespace corvane::bench;

namespace {

QStringList lines(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(QStringLiteral("which tool would a buyer pick for question %1 #t%2").arg(i).arg(i % 6));
    return out;
}

// Builds the editor in a scroll area and draws its first frame.
Best firstFrame(int count, int runs)
{
    Best best;
    for (int run = 0; run < runs; ++run) {
        Stopwatch watch;
        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        scroll.setWidget(new PromptsEditor(lines(count), {}, {}));
        scroll.resize(760, 640);
        scroll.show();
        QImage frame(scroll.size(), QImage::Format_ARGB32);
        scroll.render(&frame);
        best.add(watch);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    const auto app = screenApplication(argc, argv);
    Figures figures;

    std::printf("Prompts editor\n");
    figures.show("first frame, 40 lines", firstFrame(40, 5));
    figures.atMost("first frame, 500 lines", firstFrame(500, 5), 33);

    // Every row built, then one scroll step drawn.
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    auto *editor = new PromptsEditor(lines(500), {}, {});
    scroll.setWidget(editor);
    scroll.resize(760, 640);
    scroll.show();
    Stopwatch all;
    while (editor->rows().size() < 500)
        QCoreApplication::processEvents();
    Best rest;
    rest.add(all);
    figures.show("the rest of the 500 rows, in batches", rest);
    Best step;
    QImage frame(scroll.size(), QImage::Format_ARGB32);
    for (int i = 0; i < 20; ++i) {
        Stopwatch watch;
        scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->value() + 240);
        QCoreApplication::processEvents();
        scroll.render(&frame);
        step.add(watch);
    }
    figures.atMost("one scroll step of 500 lines", step, 16);
    return figures.exitCode();
}
