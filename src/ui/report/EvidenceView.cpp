#include "ui/report/EvidenceView.h"

#include "ui/report/AnswerPane.h"
#include "ui/report/CheckPane.h"
#include "ui/report/PromptPane.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/StyledTextLabel.h"
#include "ui/theme/Theme.h"

#include <QDesktopServices>
#include <QLayout>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace corvane {

// ---- what the screen derives ------------------------------------------------

QList<EvidenceView::Check> EvidenceView::checks(const Project &project, const std::optional<QString> &host,
                                                const std::optional<QUuid> &promptID)
{
    return EvidenceChecks::Index(project, host).checks(promptID).toList();
}

std::optional<qsizetype> EvidenceView::selectedCheck(const EvidenceChecks &checks,
                                                     const std::optional<Selection> &selected)
{
    if (checks.isEmpty())
        return std::nullopt;
    if (selected) {
        if (const std::optional<qsizetype> index = checks.indexOf(selected->run))
            return index;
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

std::pair<int, int> EvidenceView::paneWidths(int width)
{
    const int least = minimumPromptPaneWidth + minimumCheckPaneWidth;
    const int most = promptPaneWidth + checkPaneWidth;
    // Two dividers of a point stand between the panes.
    const int panes = std::clamp(width - 2 - answerPaneRoom, least, most);
    const int prompt = minimumPromptPaneWidth + (panes - least) * (promptPaneWidth - minimumPromptPaneWidth) / (most - least);
    return {prompt, panes - prompt};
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
    m_promptPane = new PromptPane(m_project.brand, m_scrolls, [this](const QUuid &id) { choosePrompt(id); });
    row->addWidget(m_promptPane);
    row->addWidget(new PaneDivider);
    m_checkPane = new CheckPane(m_scrolls, [this](const Check &check) { choose(pick(check)); });
    row->addWidget(m_checkPane);
    row->addWidget(new PaneDivider);
    m_answerPane = new AnswerPane(m_scrolls, [this](const Selection &selection) { choose(selection); },
                                  [this](const QUrl &url) { open(url); });
    row->addWidget(m_answerPane);

    m_corners = new CornerMask(18, this);
    forgetForeignPrompt();
    selectFirstPromptIfNone();
    refresh(true);
}

void EvidenceView::forgetForeignPrompt()
{
    if (!m_promptID)
        return;
    const QUuid id = *m_promptID;
    if (std::any_of(m_project.prompts.cbegin(), m_project.prompts.cend(), [&](const Prompt &p) { return p.id == id; }))
        return;
    // The host still holds the prompt of the brand shown before: it counts as absent, and the
    // first row stands in for it as when none is given. A prompt of this brand's that no row
    // shows is kept. Only new data is checked: the host may name the next brand's prompt before
    // it hands that brand over.
    m_promptID.reset();
    if (!m_report.prompts.isEmpty())
        m_promptID = m_report.prompts.first().id;
    if (m_onPromptChanged)
        m_onPromptChanged(m_promptID);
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
    forgetForeignPrompt();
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
    if (dataChanged || !m_promptPane->isBuilt())
        m_promptPane->build(m_report.prompts, m_promptID);
    else
        m_promptPane->setSelected(m_promptID);

    bool checksBuilt = false;
    if (dataChanged || !m_checkPane->isBuilt() || m_checksFor != m_promptID) {
        // The checks are found once for the project's runs; a prompt's are made as the panes read
        // them, so picking a prompt costs what the panes show, not the prompt's whole history.
        if (!m_index.holds(m_project, m_host))
            m_index = EvidenceChecks::Index(m_project, m_host);
        m_checks = m_index.checks(m_promptID);
        m_failure.reset();
        // The checks the panes show first are read here: when the matcher gives up on one of their
        // answers, the panes say so instead of showing checks.
        if (!m_checks.isEmpty()) {
            m_checks.at(0);
            if (m_checks.size() >= 2)
                m_checks.at(1);
            m_checks.at(*selectedCheck(m_checks, m_selected));
        }
        if (const std::optional<QString> failure = m_checks.failure()) {
            m_checks = EvidenceChecks();
            m_failure = failure;
        }
        m_checksFor = m_promptID;
        m_checkPane->build(m_checks, m_failure, m_project.brand, selectedCheck(m_checks, m_selected));
        checksBuilt = true;
    } else {
        m_checkPane->setSelected(m_checks, selectedCheck(m_checks, m_selected));
    }

    const std::optional<qsizetype> index = selectedCheck(m_checks, m_selected);
    const Check *check = index ? &m_checks.at(*index) : nullptr;
    const std::optional<Item> shown = check ? shownItem(*check, m_selected) : std::nullopt;
    std::optional<std::pair<QUuid, int>> key;
    if (shown)
        key = std::pair{shown->run.id, shown->sample};
    if (checksBuilt || dataChanged || !m_answerPane->isBuilt() || key != m_shownKey) {
        m_shownKey = key;
        m_answerPane->showAnswer(m_project, check, shown, m_failure);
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
