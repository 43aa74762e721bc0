/*
 * Builds the answer pane's content from scratch on each showAnswer call: the prompt as a title, a
 * row of marks for the check's answers, the evidence chips, the answer text with tracked names
 * highlighted, and the sources it cites. The pane keeps no selection of its own. A press on a mark
 * hands an EvidenceAnswer to the Choose callback, and any link goes to the Open callback. With
 * `scrolls`, the built content goes into the scroll area fetched once in the constructor and is
 * reset to its top; otherwise it is set straight into the pane. Keyboard focus on a mark is
 * carried across the rebuild by sample number.
 */
#include "ui/report/AnswerPane.h"

#include "analysis/Sources.h"
#include "base/Text.h"
#include "model/Dates.h"
#include "ui/report/NamedMark.h"
#include "ui/report/SideBySide.h"
#include "ui/theme/ClearLayout.h"
#include "ui/theme/FlowChips.h"
#include "ui/theme/Focus.h"
#include "ui/theme/LinkButton.h"
#include "ui/theme/MarkdownView.h"
#include "ui/theme/RoundedPanel.h"
#include "ui/theme/SelectableRow.h"
#include "ui/theme/StyledTextLabel.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace corvane {

using Check = EvidenceCheck;
using Item = EvidenceItem;
using Selection = EvidenceAnswer;

namespace {

// The text of the project's prompt, archived or not; empty when it has none of that identifier. A
// text longer than a tooltip shows is cut where a tooltip cuts it.
QString promptText(const Project &project, const QUuid &promptID)
{
    // A linear search with no archive filter, so archived prompts are found too; the first prompt
    // with the identifier wins.
    for (const Prompt &prompt : project.prompts) {
        if (prompt.id == promptID)
            return text::truncated(prompt.text, longestToolTip);
    }
    // With no match the title is an empty text rather than a failure.
    return QString();
}

// One answer of a check to move to: its mark, padded 3, ringed in the mark colour while it is the one shown.
class SampleButton : public QAbstractButton {
public:
    // `position` is what NamedMark paints, `sample` identifies the answer for Choose and for
    // focus, and `shown` draws the selection ring.
    SampleButton(std::optional<int> position, int sample, bool shown)
        : m_position(position), m_sample(sample), m_shown(shown)
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // showAnswer looks buttons up by this object name to put focus back after a rebuild, so it
        // must stay unique to this class.
        setObjectName(QStringLiteral("sample"));
    }
    int sample() const { return m_sample; }
    bool isShown() const { return m_shown; }
    // Fixed at 32 so the mark, inset 3 on each side, is 26 points across, the same size as the
    // lone NamedMark sampleRow uses.
    QSize sizeHint() const override { return QSize(32, 32); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // A pressed button dims the whole drawing, mark and rings alike.
        if (isDown())
            p.setOpacity(0.7);
        const QRectF mark = QRectF(rect()).adjusted(3, 3, -3, -3);
        NamedMark::paint(p, mark, m_position);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        // The ring goes round the padded mark, 3 points clear of it.
        if (m_shown) {
            // A 2-point pen on a 30-point circle fills the outer 2 points, just outside the mark's
            // 3-point padding.
            p.setPen(QPen(SelectableRow::markColour.color(), 2));
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        // The focus ring sits 1.5 points out from the mark, inside the selection ring, so both can
        // show at once.
        if (Focus::shown(this)) {
            p.setPen(QPen(Theme::ink.color(0.55), 1.5));
            p.drawEllipse(mark.adjusted(-1.5, -1.5, 1.5, 1.5));
        }
    }

private:
    std::optional<int> m_position;
    int m_sample;
    bool m_shown;
};

} // namespace

// The scroll area is fetched only for a scrolling pane; otherwise m_scroll stays null, and
// showAnswer uses it only when m_scrolls is set.
AnswerPane::AnswerPane(bool scrolls, Choose choose, Open open, QWidget *parent)
    : EvidencePane(parent), m_scrolls(scrolls), m_choose(std::move(choose)), m_open(std::move(open))
{
    if (m_scrolls)
        m_scroll = scrollArea();
}

QWidget *AnswerPane::sampleRow(const Project &project, const Check &check, const Item &shown)
{
    auto *marks = new QWidget;
    auto *line = new QHBoxLayout(marks);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    // A check with a single answer has nothing to move to, so it gets a plain 26-point mark and no
    // buttons.
    if (check.items.size() < 2) {
        line->addWidget(new NamedMark(shown.position(), 26));
    } else {
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(6);
        for (const Item &item : check.items) {
            auto *button = new SampleButton(item.position(), item.sample, item.sample == shown.sample);
            const QString tip = item.toolTip(project.brand);
            button->setToolTip(plainToolTip(tip));
            button->setAccessibleName(tip);
            // Every button carries the prompt of the check's first item together with its own
            // sample number.
            const Selection selection{check.id(), check.items.first().answer.promptID, item.sample};
            Focus::onPress(button, Focus::Press::shows, &QAbstractButton::clicked, this, [this, selection] { m_choose(selection); });
            buttons->addWidget(button);
        }
        line->addLayout(buttons);
    }
    line->addStretch(1);
    // The date line is the run's month, day and time followed by the answer's model part.
    auto *date = new TextBlock(Dates::monthDayTime(shown.run.at) + shown.modelPart(), Theme::monoFont(11), Theme::muted,
                               TextFit::line);
    date->setObjectName(QStringLiteral("answerDate"));
    // As high as the marks, so its line stands in their middle.
    date->setMinimumHeight(marks->sizeHint().height());
    // The date ends the row, or goes under the marks in a narrow pane.
    auto *row = new QWidget;
    // SideBySide decides between one line and the date under the marks, with 8 points between
    // them.
    row->setLayout(new SideBySide(marks, date, 8));
    return row;
}

// Dereferences answer.sources without a check: callers must pass an answer whose sources are
// present, as answerContent does.
QWidget *AnswerPane::sourcesBlock(const Project &project, const Answer &answer)
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("sources"));
    auto *stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(new TextBlock(QStringLiteral("SOURCES"), Theme::monoFont(11, true), Theme::muted, TextFit::line));
    const QList<Source> &sources = *answer.sources;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const Source &source = sources[i];
        // A URL with no readable domain shows in full; a source with a title shows the title
        // instead.
        const QString domain = Sources::domain(source.url).value_or(source.url);
        const QString label = source.title.value_or(domain);
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        // The sources are numbered from 1 in stored order.
        line->addWidget(new TextBlock(QString::number(i + 1), Theme::monoFont(12), Theme::muted, TextFit::line));
        const QUrl url(source.url, QUrl::StrictMode);
        // Only a URL that parses strictly and passes opensLink becomes a pressable link; any other
        // source is plain text, cut to fit.
        if (opensLink(url)) {
            auto *link = new LinkButton(label);
            link->setObjectName(QStringLiteral("sourceLink"));
            link->setToolTip(plainToolTip(source.url));
            Focus::onPress(link, Focus::Press::shows, &QAbstractButton::clicked, this, [this, url] { m_open(url); });
            line->addWidget(link);
        } else {
            auto *text = new TextBlock(label, Theme::textFont(TextStyle::callout, QFont::Medium), Theme::ink, TextFit::elided);
            text->setObjectName(QStringLiteral("sourceText"));
            line->addWidget(text);
        }
        line->addStretch(1);
        // The right-hand column names the kind of source, judged from its domain against the
        // project.
        line->addWidget(new TextBlock(Sources::rawValue(Sources::kind(domain, project)), Theme::textFont(TextStyle::callout),
                                      Theme::muted, TextFit::line));
        stack->addLayout(line);
    }
    return block;
}

QWidget *AnswerPane::answerContent(const Project &project, const Check &check, const Item &shown)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("answer"));
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(22, 22, 22, 22);
    stack->setSpacing(16);

    // The title is empty when the prompt is no longer in the project.
    auto *title = new TextBlock(promptText(project, shown.answer.promptID), Theme::displayFont(22, 700), Theme::ink);
    title->setObjectName(QStringLiteral("answerTitle"));
    stack->addWidget(title);
    stack->addWidget(sampleRow(project, check, shown));
    QList<FlowChips::Chip> chipList;
    // The chips are copied into FlowChips' own type, keeping only their text and highlight.
    for (const EvidenceChip &chip : evidenceChips(shown, project))
        chipList.append({chip.text, chip.highlighted});
    stack->addWidget(new FlowChips(chipList));

    auto *panel = new RoundedPanel(Theme::inset, 14, 18, 0);
    panel->setObjectName(QStringLiteral("answerText"));
    // The marks need only the tracked names: a copy of the whole project would keep the brand's
    // checks for as long as this answer stands, also after the brand is deleted.
    Project names;
    names.brand = project.brand;
    names.aliases = project.aliases;
    names.competitors = project.competitors;
    auto *text = new MarkdownView(shown.answer.text,
                                  [names](const QString &line) { return highlightMentions(line, names); });
    text->setFont(Theme::textFont(TextStyle::body));
    text->setLineSpacing(4);
    text->setTextSelectable(true);
    // Links inside the answer text go to the same Open callback as the source links.
    text->setLinkHandler([this](const QUrl &url) { m_open(url); });
    panel->stack()->addWidget(text);
    stack->addWidget(panel);

    // Also guards sourcesBlock's dereference: an absent or empty list adds no block at all.
    if (shown.answer.sources && !shown.answer.sources->isEmpty())
        stack->addWidget(sourcesBlock(project, shown.answer));
    // A scroll area taller than the answer keeps it at the top.
    stack->addStretch(1);
    return content;
}

void AnswerPane::showAnswer(const Project &project, const Check *check, const std::optional<Item> &shown,
                            const std::optional<QString> &failure)
{
    // A sample button that had keyboard focus hands it to its successor.
    std::optional<int> focusedSample;
    // Only focus inside this pane counts; a focused sample button in another pane is ignored.
    if (auto *focused = dynamic_cast<SampleButton *>(QApplication::focusWidget()); focused && isAncestorOf(focused))
        focusedSample = focused->sample();

    clearLayout(stack(), m_scroll);

    // A missing check or answer gives a placeholder: a wrapped `failure` when there is one, or
    // else the fixed text. m_content then holds the placeholder, so isBuilt is true here too.
    if (!check || !shown) {
        m_content = failure ? placeholder(*failure, TextFit::wrapped) : placeholder(QStringLiteral("No answers for this prompt yet"));
        stack()->addWidget(m_content, 1);
        return;
    }
    m_content = answerContent(project, *check, *shown);
    if (m_scrolls) {
        stack()->addWidget(m_scroll, 1);
        m_scroll->show();
        setContent(m_scroll, m_content, true);
        // A new answer always opens at the top, whatever the last one was scrolled to.
        m_scroll->verticalScrollBar()->setValue(0);
    } else {
        setContent(nullptr, m_content, true);
    }
    if (focusedSample) {
        // The buttons are new widgets, so the match is by sample number. The cast relies on the
        // "sample" name being set only by SampleButton.
        for (auto *button : m_content->findChildren<QAbstractButton *>(QStringLiteral("sample"))) {
            if (static_cast<SampleButton *>(button)->sample() == *focusedSample)
                button->setFocus(Qt::TabFocusReason);
        }
    }
}

} // namespace corvane
