#pragma once

#include "ui/theme/TextBlock.h"

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace corvane {

// One of the Answers tab's three panes: a column without margins, as wide as the tab's row gives
// it, whose content scrolls on its own when the pane has a scroll area for it.
class EvidencePane : public QWidget {
public:
    explicit EvidencePane(QWidget *parent = nullptr);

    // A pane with nothing to show: a pictogram over a short title, centred in the pane; a sentence
    // wraps.
    static QWidget *placeholder(const QString &title, TextFit fit = TextFit::line);

protected:
    QVBoxLayout *stack() const { return m_stack; }
    // A scroll area for the pane's content, hidden until the pane shows it.
    QScrollArea *scrollArea();
    // Puts `content` in `scroll`, where the old content was scrolled to unless `toTop`; without a
    // scroll area, at the end of the pane over a stretch.
    void setContent(QScrollArea *scroll, QWidget *content, bool toTop);

private:
    QVBoxLayout *m_stack;
};

} // namespace corvane
