#include "ui/report/EvidenceView.h"

#include "analysis/Bidi.h"
#include "analysis/Catalogue.h"
#include "analysis/Insights.h"
#include "analysis/Sources.h"
#include "base/AppError.h"
#include "model/Dates.h"
#include "ui/report/CheckBars.h"
#include "ui/report/CheckList.h"
#include "ui/report/LatestVersusPrevious.h"
#include "ui/report/NamedMark.h"
#include "ui/report/ShareRing.h"
#include "ui/report/SideBySide.h"
#include "ui/theme/ClearLayout.h"
#include "ui/theme/Divider.h"
#include "ui/theme/FlowChips.h"
#include "ui/theme/Focus.h"
#include "ui/theme/LinkButton.h"
#include "ui/theme/MarkdownView.h"
#include "ui/theme/RoundedPanel.h"
#include "ui/theme/SelectableRow.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/StyledTextLabel.h"
#include "ui/theme/SymbolViews.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QVarLengthArray>

#include <algorithm>

namespace corvane {

// ---- records ----------------------------------------------------------------

std::optional<int> EvidenceView::Item::position() const
{
    return detection.position();
}

QUuid EvidenceView::Check::id() const
{
    return items.isEmpty() ? QUuid() : items.first().run.id;
}

int EvidenceView::Check::namedCount() const
{
    return int(std::count_if(items.begin(), items.end(), [](const Item &item) { return item.namesBrand(); }));
}

std::optional<int> EvidenceView::Check::bestPosition() const
{
    std::optional<int> best;
    for (const Item &item : items) {
        if (const std::optional<int> position = item.position(); position && (!best || *position < *best))
            best = position;
    }
    return best;
}

QSet<QString> EvidenceView::Check::othersNamed() const
{
    QSet<QString> names;
    for (const Item &item : items) {
        for (const QString &name : item.detection.order)
            names.insert(name);
    }
    if (!items.isEmpty())
        names.remove(items.first().detection.brand);
    return names;
}

std::optional<EvidenceView::Item> EvidenceView::Check::representative() const
{
    for (const Item &item : items) {
        if (item.namesBrand())
            return item;
    }
    if (items.isEmpty())
        return std::nullopt;
    return items.first();
}

double EvidenceView::Check::share() const
{
    return items.isEmpty() ? 0.0 : double(namedCount()) / double(items.size());
}

QList<std::optional<int>> EvidenceView::Check::positions() const
{
    QList<std::optional<int>> positions;
    for (const Item &item : items)
        positions.append(item.position());
    return positions;
}

// ---- what the screen derives ------------------------------------------------

QList<EvidenceView::Check> EvidenceView::checks(const Project &project, const std::optional<QString> &host,
                                                const std::optional<QUuid> &promptID)
{
    QList<Check> result;
    if (!promptID)
        return result;
    QList<const Run *> runs;
    runs.reserve(project.runs.size());
    for (const Run &run : project.runs) {
        if (!host || run.host == *host)
            runs.append(&run);
    }
    std::stable_sort(runs.begin(), runs.end(), [](const Run *a, const Run *b) { return a->at > b->at; });
    // A prompt has checks in years of runs: nothing is allocated per run but its check.
    result.reserve(runs.size());
    const Metrics::Detector detector(project.nameSet());
    QVarLengthArray<const Answer *, 16> answers;
    for (const Run *run : std::as_const(runs)) {
        answers.clear();
        for (const Answer &answer : run->answers) {
            if (answer.promptID == *promptID)
                answers.append(&answer);
        }
        if (answers.isEmpty())
            continue;
        Check check;
        check.items.reserve(answers.size());
        for (qsizetype i = 0; i < answers.size(); ++i)
            check.items.append(Item{*run, *answers[i], int(i), int(answers.size()), detector.detect(answers[i]->text)});
        result.append(std::move(check));
    }
    return result;
}

std::optional<qsizetype> EvidenceView::selectedCheck(const QList<Check> &checks, const std::optional<Selection> &selected)
{
    if (checks.isEmpty())
        return std::nullopt;
    if (selected) {
        for (qsizetype i = 0; i < checks.size(); ++i) {
            if (checks[i].id() == selected->run)
                return i;
        }
    }
    return 0;
}

std::optional<EvidenceView::Item> EvidenceView::shownItem(const Check &check, const std::optional<Selection> &selected)
{
    if (selected && check.id() == selected->run) {
        for (const Item &item : check.items) {
            if (item.sample == selected->sample)
                return item;
        }
    }
    return check.representative();
}

std::optional<EvidenceView::Selection> EvidenceView::pick(const Check &check)
{
    const std::optional<Item> representative = check.representative();
    if (!representative)
        return std::nullopt;
    return Selection{check.id(), check.items.first().answer.promptID, representative->sample};
}

QList<EvidenceView::Chip> EvidenceView::chips(const Item &item, const Project &project)
{
    QList<Chip> chips;
    const QStringList &order = item.detection.order;
    if (!order.contains(item.detection.brand))
        chips.append({isolated(project.brand) + QStringLiteral(" not named"), false});
    for (qsizetype i = 0; i < order.size(); ++i)
        chips.append({QString::number(i + 1) + QStringLiteral(". ") + isolated(order[i]), order[i] == project.brand});
    if (item.answer.sentiment)
        chips.append({QStringLiteral("Tone: ") + *item.answer.sentiment, false});
    return chips;
}

Markdown::StyledText EvidenceView::highlight(const QString &text, const Project &project)
{
    Markdown::StyledText styled = Markdown::inlineText(text);
    // The mentions are searched in the rendered characters, whose positions are those of the
    // styled text, so markup neither hides a mention nor shifts its mark.
    for (const Insights::Mention &mention : Insights::mentions(Markdown::plainString(styled), project))
        styled.mark(mention.range.start, mention.range.length(),
                    mention.isBrand ? Markdown::StyledText::Highlight : Markdown::StyledText::Underline);
    return styled;
}

QString EvidenceView::promptText(const Project &project, const QUuid &promptID)
{
    for (const Prompt &prompt : project.prompts) {
        if (prompt.id == promptID)
            return prompt.text;
    }
    return QString();
}

QString EvidenceView::modelPart(const Item &item)
{
    const std::optional<QString> model = item.answer.model ? item.answer.model : item.run.model;
    if (!model)
        return QString();
    return QStringLiteral(" \u00B7 ") + modelName(*model);
}

QString EvidenceView::sampleToolTip(const Item &item, const QString &brand)
{
    const std::optional<int> position = item.position();
    return QStringLiteral("Answer ") + QString::number(item.sample + 1) + modelPart(item) + QStringLiteral(": ") + isolated(brand)
        + (position ? QStringLiteral(" named ") + Insights::ordinal(*position) : QStringLiteral(" not named"));
}

std::pair<int, int> EvidenceView::paneWidths(int width)
{
    const int least = minimumPromptPaneWidth + minimumCheckPaneWidth;
    const int most = promptPaneWidth + checkPaneWidth;
    // Two dividers of a point stand between the panes.
    const int panes = std::clamp(width - 2 - answerPaneRoom, least, most);
    const int prompt = minimumPromptPaneWidth + (panes - least) * (promptPaneWidth - minimumPromptPaneWidth) / (most - least);
    return {prompt, panes - prompt};
}

QString EvidenceView::checkToolTip(const Check &check)
{
    if (check.items.isEmpty())
        return QString();
    const Run &run = check.items.first().run;
    return Dates::dateTime(run.at) + QStringLiteral(" \u00B7 ") + run.model.value_or(assistantName(run.host));
}

// ---- pieces -----------------------------------------------------------------

namespace {

// A hairline standing between two panes.
class PaneDivider : public QWidget {
public:
    PaneDivider()
    {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Theme::line.color());
    }
};

// Over the card's children: the surroundings' colour outside the card's rounded corners, so a row
// that reaches a corner is cut to the card's shape.
class CornerMask : public QWidget {
public:
    CornerMask(qreal radius, QWidget *parent) : QWidget(parent), m_radius(radius)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        p.fillPath(outside.subtracted(roundedRect(QRectF(rect()), m_radius)), palette().color(QPalette::Window));
    }

private:
    qreal m_radius;
};

// The three panes and their dividers in a row, each as high as the row: the prompt and check
// panes at the widths EvidenceView::paneWidths gives, the answer pane in what is left.
class PaneRow : public QLayout {
public:
    explicit PaneRow(QWidget *parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    ~PaneRow() override
    {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }

    QSize sizeHint() const override
    {
        return size(EvidenceView::promptPaneWidth, EvidenceView::checkPaneWidth, &QLayoutItem::sizeHint);
    }
    QSize minimumSize() const override
    {
        return size(EvidenceView::minimumPromptPaneWidth, EvidenceView::minimumCheckPaneWidth, &QLayoutItem::minimumSize);
    }

    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        const auto [prompt, check] = EvidenceView::paneWidths(rect.width());
        int x = rect.x();
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            const int width = i == 0 ? prompt
                : i == 2         ? check
                : i == 4         ? std::max(0, rect.right() + 1 - x)
                                 : m_items[i]->sizeHint().width();
            const QRect box(x, rect.y(), width, rect.height());
            m_items[i]->setGeometry(QStyle::visualRect(parentWidget()->layoutDirection(), rect, box));
            x += width;
        }
    }

private:
    // The row with the two panes `prompt` and `check` wide and the other items at `measure`.
    QSize size(int prompt, int check, QSize (QLayoutItem::*measure)() const) const
    {
        QSize total(0, 0);
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            const QSize item = (m_items[i]->*measure)();
            total.rwidth() += i == 0 ? prompt : i == 2 ? check : item.width();
            total.setHeight(std::max(total.height(), item.height()));
        }
        return total;
    }

    QList<QLayoutItem *> m_items;
};

// A pane with nothing to show: a pictogram over a short title, centred in the pane; a sentence
// wraps.
QWidget *placeholder(const QString &title, TextFit fit = TextFit::line)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("placeholder"));
    auto *stack = new QVBoxLayout(box);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(10);
    stack->addStretch(1);
    stack->addWidget(new SymbolIcon(QStringLiteral("text.magnifyingglass"), 36, Theme::muted, Theme::muted), 0,
                     Qt::AlignHCenter);
    auto *text = new TextBlock(title, Theme::textFont(TextStyle::title3, QFont::Bold), Theme::ink, fit);
    text->setObjectName(QStringLiteral("placeholderTitle"));
    stack->addWidget(text, 0, Qt::AlignHCenter);
    stack->addStretch(1);
    return box;
}

// One answer of a check to move to: its mark, padded 3, ringed in the mark colour while it is the one shown.
class SampleButton : public QAbstractButton {
public:
    SampleButton(std::optional<int> position, int sample, bool shown)
        : m_position(position), m_sample(sample), m_shown(shown)
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setObjectName(QStringLiteral("sample"));
    }
    int sample() const { return m_sample; }
    bool isShown() const { return m_shown; }
    QSize sizeHint() const override { return QSize(32, 32); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (isDown())
            p.setOpacity(0.7);
        const QRectF mark = QRectF(rect()).adjusted(3, 3, -3, -3);
        NamedMark::paint(p, mark, m_position);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        // The ring goes round the padded mark, 3 points clear of it.
        if (m_shown) {
            p.setPen(QPen(SelectableRow::markColour.color(), 2));
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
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

// ---- the screen -------------------------------------------------------------

EvidenceView::EvidenceView(Project project, Report report, std::optional<QString> host, std::optional<QUuid> promptID,
                           std::optional<Selection> selected, bool scrolls, PromptChanged onPromptChanged,
                           SelectionChanged onSelectionChanged, OpenURL openURL, QWidget *parent)
    : QWidget(parent), m_project(std::move(project)), m_report(std::move(report)), m_host(std::move(host)),
      m_promptID(std::move(promptID)), m_selected(std::move(selected)), m_scrolls(scrolls),
      m_onPromptChanged(std::move(onPromptChanged)), m_onSelectionChanged(std::move(onSelectionChanged)),
      m_openURL(std::move(openURL))
{
    auto *row = new PaneRow(this);
    const auto pane = [&] {
        auto *widget = new QWidget;
        widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *stack = new QVBoxLayout(widget);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        row->addWidget(widget);
        return stack;
    };
    m_promptPane = pane();
    row->addWidget(new PaneDivider);
    m_checkPane = pane();
    row->addWidget(new PaneDivider);
    m_answerPane = pane();

    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("promptsHeader"));
    header->setToolTip(plainToolTip(QStringLiteral("Least visible first. The ring is the share of answers that named ")
                                    + isolated(m_project.brand) + QLatin1Char('.')));
    auto *headerStack = new QVBoxLayout(header);
    headerStack->setContentsMargins(14, 14, 14, 14);
    headerStack->addWidget(new TextBlock(QStringLiteral("PROMPTS"), Theme::monoFont(11, true), Theme::muted, TextFit::line));
    m_promptPane->addWidget(header);
    if (m_scrolls) {
        m_promptScroll = scrollArea(m_promptPane->parentWidget());
        m_answerScroll = scrollArea(m_answerPane->parentWidget());
        m_promptPane->addWidget(m_promptScroll, 1);
        m_promptScroll->show();
    }

    m_corners = new CornerMask(18, this);
    selectFirstPromptIfNone();
    refresh(true);
}

QScrollArea *EvidenceView::scrollArea(QWidget *pane)
{
    auto *scroll = new QScrollArea(pane);
    scroll->hide();
    // The rows inside take focus and scroll into view; the area itself would be an empty Tab stop.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

void EvidenceView::setPaneContent(QVBoxLayout *pane, QScrollArea *scroll, QWidget *content, bool toTop)
{
    if (scroll) {
        const int at = scroll->verticalScrollBar()->value();
        QWidget *old = scroll->takeWidget();
        scroll->setWidget(content);
        // The card shows through: a scroll area fills its widget's background unless told not to.
        content->setAutoFillBackground(false);
        retireWidget(old);
        if (!toTop) {
            // The new content's range is known once it is laid out.
            QPointer<QScrollArea> guard(scroll);
            QMetaObject::invokeMethod(scroll, [guard, at] {
                if (guard)
                    guard->verticalScrollBar()->setValue(at);
            }, Qt::QueuedConnection);
        }
        return;
    }
    pane->addWidget(content);
    pane->addStretch(1);
}

void EvidenceView::selectFirstPromptIfNone()
{
    if (m_promptID || m_report.prompts.isEmpty())
        return;
    m_promptID = m_report.prompts.first().id;
    if (m_onPromptChanged)
        m_onPromptChanged(m_promptID);
}

void EvidenceView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_promptID && !m_report.prompts.isEmpty()) {
        selectFirstPromptIfNone();
        refresh(false);
    }
}

void EvidenceView::setPromptID(const std::optional<QUuid> &promptID)
{
    if (promptID == m_promptID)
        return;
    m_promptID = promptID;
    refresh(false);
}

void EvidenceView::setSelected(const std::optional<Selection> &selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    refresh(false);
}

void EvidenceView::setData(Project project, Report report, std::optional<QString> host)
{
    m_project = std::move(project);
    m_report = std::move(report);
    m_host = std::move(host);
    refresh(true);
}

void EvidenceView::choosePrompt(const QUuid &id)
{
    m_promptID = id;
    m_selected = std::nullopt;
    if (m_onPromptChanged)
        m_onPromptChanged(m_promptID);
    if (m_onSelectionChanged)
        m_onSelectionChanged(m_selected);
    refresh(false);
}

void EvidenceView::choose(const std::optional<Selection> &selection)
{
    m_selected = selection;
    if (m_onSelectionChanged)
        m_onSelectionChanged(m_selected);
    refresh(false);
}

void EvidenceView::open(const QUrl &url)
{
    if (!opensLink(url))
        return;
    if (m_openURL)
        m_openURL(url);
    else
        QDesktopServices::openUrl(url);
}

void EvidenceView::refresh(bool dataChanged)
{
    if (dataChanged || !m_promptList)
        buildPromptList();
    else
        updatePromptSelection();

    bool checksBuilt = false;
    if (dataChanged || !m_checkContent || m_checksFor != m_promptID) {
        // Clicks, the host's setters and the show event lead here: a search the matcher gives up
        // on is said in the panes, never thrown at Qt.
        try {
            m_checks = checks(m_project, m_host, m_promptID);
            m_failure.reset();
        } catch (const AppError &error) {
            m_checks.clear();
            m_failure = error.message();
        }
        m_checksFor = m_promptID;
        buildCheckPane();
        checksBuilt = true;
    } else {
        updateCheckSelection();
    }

    std::optional<std::pair<QUuid, int>> key;
    if (const std::optional<qsizetype> index = selectedCheck(m_checks, m_selected)) {
        if (const std::optional<Item> shown = shownItem(m_checks[*index], m_selected))
            key = std::pair{shown->run.id, shown->sample};
    }
    if (checksBuilt || dataChanged || !m_answerContent || key != m_shownKey) {
        m_shownKey = key;
        buildAnswerPane();
    }
}

// ---- prompt pane ------------------------------------------------------------

void EvidenceView::buildPromptList()
{
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("promptList"));
    auto *stack = new QVBoxLayout(list);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_promptRows.clear();
    for (const Report::PromptRow &prompt : std::as_const(m_report.prompts)) {
        const bool selected = m_promptID && *m_promptID == prompt.id;
        auto *content = new QWidget;
        auto *line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        line->addWidget(new ShareRing(prompt.consistency / 100.0, prompt.gap, 34), 0, Qt::AlignVCenter);
        auto *text = new TextBlock(prompt.prompt, Theme::textFont(TextStyle::callout, selected ? QFont::DemiBold : QFont::Normal),
                                   Theme::ink, TextFit::wrapped);
        text->setMaximumLines(3);
        text->setObjectName(QStringLiteral("promptText"));
        line->addWidget(text, 1, Qt::AlignVCenter);
        const QUuid id = prompt.id;
        auto *row = new SelectableRow(content, selected, [this, id] { choosePrompt(id); });
        row->setAccessibleName(prompt.prompt);
        row->setObjectName(QStringLiteral("promptRow"));
        stack->addWidget(row);
        m_promptRows.append({id, row});
    }
    if (m_scrolls) {
        stack->addStretch(1);
        setPaneContent(m_promptPane, m_promptScroll, list, m_promptList == nullptr);
    } else {
        if (m_promptList) {
            m_promptPane->replaceWidget(m_promptList, list);
            retireWidget(m_promptList);
        } else {
            setPaneContent(m_promptPane, nullptr, list, true);
        }
    }
    m_promptList = list;
}

void EvidenceView::updatePromptSelection()
{
    for (const auto &[id, row] : std::as_const(m_promptRows)) {
        const bool selected = m_promptID && *m_promptID == id;
        row->setSelected(selected);
        if (auto *text = row->content()->findChild<TextBlock *>(QStringLiteral("promptText")))
            text->setFont(Theme::textFont(TextStyle::callout, selected ? QFont::DemiBold : QFont::Normal));
    }
}

// ---- check pane -------------------------------------------------------------

void EvidenceView::buildCheckPane()
{
    // The pane is built anew, the list too, so that it follows the prompts in the Tab order; the
    // new list stands where the old one was scrolled to.
    const int scrolledTo = m_checkList ? m_checkList->verticalScrollBar()->value() : 0;
    clearLayout(m_checkPane);
    m_checkList = nullptr;
    m_bars = nullptr;

    if (m_checks.isEmpty()) {
        m_checkContent = m_failure ? placeholder(*m_failure, TextFit::wrapped) : placeholder(QStringLiteral("No checks yet"));
        m_checkPane->addWidget(m_checkContent, 1);
        return;
    }

    auto *head = new QWidget;
    head->setObjectName(QStringLiteral("checkHead"));
    auto *headStack = new QVBoxLayout(head);
    headStack->setContentsMargins(0, 0, 0, 0);
    headStack->setSpacing(0);
    auto *summary = new QWidget;
    auto *summaryStack = new QVBoxLayout(summary);
    summaryStack->setContentsMargins(14, 14, 14, 14);
    const std::optional<Check> previous = m_checks.size() >= 2 ? std::optional(m_checks[1]) : std::nullopt;
    summaryStack->addWidget(new LatestVersusPrevious(m_checks.first(), previous, m_project.brand));
    headStack->addWidget(summary);
    headStack->addWidget(new Divider);

    const std::optional<qsizetype> selectedIndex = selectedCheck(m_checks, m_selected);
    if (m_checks.size() >= 2) {
        QList<Check> oldestFirst(m_checks.rbegin(), m_checks.rend());
        auto *barsBox = new QWidget;
        auto *barsStack = new QVBoxLayout(barsBox);
        barsStack->setContentsMargins(14, 12, 14, 12);
        const std::optional<QUuid> selectedID = selectedIndex ? std::optional(m_checks[*selectedIndex].id()) : std::nullopt;
        m_bars = new CheckBars(oldestFirst, selectedID, [this](const Check &check) { choose(pick(check)); });
        m_bars->setFixedHeight(64);
        barsStack->addWidget(m_bars);
        headStack->addWidget(barsBox);
        headStack->addWidget(new Divider);
    }
    m_checkPane->addWidget(head);
    m_checkContent = head;

    m_checkList = new CheckList(m_checks, selectedIndex, [this](const Check &check) { choose(pick(check)); });
    m_checkList->setObjectName(QStringLiteral("checkList"));
    if (m_scrolls) {
        m_checkPane->addWidget(m_checkList, 1);
        m_checkList->scrollOnceLaidOut(scrolledTo);
    } else {
        m_checkList->setFullHeight();
        m_checkPane->addWidget(m_checkList);
        m_checkPane->addStretch(1);
    }
}

void EvidenceView::updateCheckSelection()
{
    const std::optional<qsizetype> index = selectedCheck(m_checks, m_selected);
    if (m_checkList)
        m_checkList->setSelectedRow(index);
    if (m_bars)
        m_bars->setSelected(index ? std::optional(m_checks[*index].id()) : std::nullopt);
}

// ---- answer pane ------------------------------------------------------------

QWidget *EvidenceView::sampleRow(const Check &check, const Item &shown)
{
    auto *marks = new QWidget;
    auto *line = new QHBoxLayout(marks);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    if (check.items.size() < 2) {
        line->addWidget(new NamedMark(shown.position(), 26));
    } else {
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(6);
        for (const Item &item : check.items) {
            auto *button = new SampleButton(item.position(), item.sample, item.sample == shown.sample);
            const QString tip = sampleToolTip(item, m_project.brand);
            button->setToolTip(plainToolTip(tip));
            button->setAccessibleName(tip);
            const Selection selection{check.id(), check.items.first().answer.promptID, item.sample};
            connect(button, &QAbstractButton::clicked, this, [this, selection] { choose(selection); });
            buttons->addWidget(button);
        }
        line->addLayout(buttons);
    }
    line->addStretch(1);
    auto *date = new TextBlock(Dates::monthDayTime(shown.run.at) + modelPart(shown), Theme::monoFont(11), Theme::muted, TextFit::line);
    date->setObjectName(QStringLiteral("answerDate"));
    // As high as the marks, so its line stands in their middle.
    date->setMinimumHeight(marks->sizeHint().height());
    // The date ends the row, or goes under the marks in a narrow pane.
    auto *row = new QWidget;
    row->setLayout(new SideBySide(marks, date, 8));
    return row;
}

QWidget *EvidenceView::sourcesBlock(const Answer &answer)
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
        const QString domain = Sources::domain(source.url).value_or(source.url);
        const QString label = source.title.value_or(domain);
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(new TextBlock(QString::number(i + 1), Theme::monoFont(12), Theme::muted, TextFit::line));
        const QUrl url(source.url, QUrl::StrictMode);
        if (opensLink(url)) {
            auto *link = new LinkButton(label);
            link->setObjectName(QStringLiteral("sourceLink"));
            link->setToolTip(plainToolTip(source.url));
            connect(link, &QAbstractButton::clicked, this, [this, url] { open(url); });
            line->addWidget(link);
        } else {
            auto *text = new TextBlock(label, Theme::textFont(TextStyle::callout, QFont::Medium), Theme::ink, TextFit::elided);
            text->setObjectName(QStringLiteral("sourceText"));
            line->addWidget(text);
        }
        line->addStretch(1);
        line->addWidget(new TextBlock(Sources::rawValue(Sources::kind(domain, m_project)), Theme::textFont(TextStyle::callout),
                                      Theme::muted, TextFit::line));
        stack->addLayout(line);
    }
    return block;
}

QWidget *EvidenceView::answerContent(const Check &check, const Item &shown)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("answer"));
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(22, 22, 22, 22);
    stack->setSpacing(16);

    auto *title = new TextBlock(promptText(m_project, shown.answer.promptID), Theme::displayFont(22, 700), Theme::ink);
    title->setObjectName(QStringLiteral("answerTitle"));
    stack->addWidget(title);
    stack->addWidget(sampleRow(check, shown));
    QList<FlowChips::Chip> chipList;
    for (const Chip &chip : chips(shown, m_project))
        chipList.append({chip.text, chip.highlighted});
    stack->addWidget(new FlowChips(chipList));

    auto *panel = new RoundedPanel(Theme::inset, 14, 18, 0);
    panel->setObjectName(QStringLiteral("answerText"));
    const Project project = m_project;
    auto *text = new MarkdownView(shown.answer.text, [project](const QString &line) { return highlight(line, project); });
    text->setFont(Theme::textFont(TextStyle::body));
    text->setLineSpacing(4);
    text->setTextSelectable(true);
    text->setLinkHandler([this](const QUrl &url) { open(url); });
    panel->stack()->addWidget(text);
    stack->addWidget(panel);

    if (shown.answer.sources && !shown.answer.sources->isEmpty())
        stack->addWidget(sourcesBlock(shown.answer));
    // A scroll area taller than the answer keeps it at the top.
    stack->addStretch(1);
    return content;
}

void EvidenceView::buildAnswerPane()
{
    // A sample button that had keyboard focus hands it to its successor.
    std::optional<int> focusedSample;
    if (auto *focused = dynamic_cast<SampleButton *>(QApplication::focusWidget()); focused && isAncestorOf(focused))
        focusedSample = focused->sample();

    clearLayout(m_answerPane, m_answerScroll);

    const std::optional<qsizetype> index = selectedCheck(m_checks, m_selected);
    const std::optional<Item> shown = index ? shownItem(m_checks[*index], m_selected) : std::nullopt;
    if (!shown) {
        m_answerContent = m_failure ? placeholder(*m_failure, TextFit::wrapped)
                                    : placeholder(QStringLiteral("No answers for this prompt yet"));
        m_answerPane->addWidget(m_answerContent, 1);
        return;
    }
    m_answerContent = answerContent(m_checks[*index], *shown);
    if (m_scrolls) {
        m_answerPane->addWidget(m_answerScroll, 1);
        m_answerScroll->show();
        setPaneContent(m_answerPane, m_answerScroll, m_answerContent, true);
        m_answerScroll->verticalScrollBar()->setValue(0);
    } else {
        setPaneContent(m_answerPane, nullptr, m_answerContent, true);
    }
    if (focusedSample) {
        for (auto *button : m_answerContent->findChildren<QAbstractButton *>(QStringLiteral("sample"))) {
            if (static_cast<SampleButton *>(button)->sample() == *focusedSample)
                button->setFocus(Qt::TabFocusReason);
        }
    }
}

// ---- drawing ----------------------------------------------------------------

void EvidenceView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedRect(QRectF(rect()), 18), Theme::card.color());
}

void EvidenceView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_corners->setGeometry(rect());
    m_corners->raise();
}

} // namespace corvane
