/*
 * Builds the header above a brand's pages. It has a title row (the brand name, a summary line, the
 * check button or its progress, the More menu, and a plan line) and a tab row (the tab bar, a
 * sentiment indicator and four filter menus), followed by the notice banner. setProject feeds in
 * the current project and report. The follow slots wired in followModel refresh their parts when
 * the check session, keys, plan, tab or filter change. Each filter choice edits a copy of the
 * model's filter and sets it back, and each menu sits in a room whose width only grows while one
 * brand is shown.
 */
#include "ProjectHeader.h"

#include "CheckProgressButton.h"
#include "ElidedLine.h"
#include "FileChooser.h"
#include "NoticeBanner.h"
#include "ProjectTabBar.h"
#include "analysis/Catalogue.h"
#include "app/AppModel.h"
#include "app/Detached.h"
#include "base/AppError.h"
#include "ui/report/SideBySide.h"
#include "ui/theme/FilterMenu.h"
#include "ui/theme/Focus.h"
#include "ui/theme/LinkButton.h"
#include "ui/theme/MoreMenuStyle.h"
#include "ui/theme/ProgressRing.h"
#include "ui/theme/SunButtonStyle.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/TextLinkStyle.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <optional>

namespace corvane {

namespace {

// The row of filter menus, as wide as its menus are with their widest choices: a choice changes
// a menu's title, never whether the row stands beside the tabs or under them.
class FilterRow : public QWidget {
public:
    // m_widest gives the width the row must reserve; it is called on every size hint, so it
    // reflects the current room widths.
    FilterRow(std::function<int()> widest, QWidget *parent) : QWidget(parent), m_widest(std::move(widest)) {}
    QSize sizeHint() const override
    {
        const QSize own = QWidget::sizeHint();
        // Taking the larger of the layout's own hint and the reserved width keeps the row's hint
        // steady while titles change.
        return {std::max(own.width(), m_widest()), own.height()};
    }

private:
    std::function<int()> m_widest;
};

} // namespace

ProjectHeader::ProjectHeader(AppModel &model, CheckSession &checks, std::function<void()> edit,
                             std::function<void()> openSettings, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_checks(checks)
    , m_edit(std::move(edit))
    , m_openSettings(std::move(openSettings))
{
    setObjectName(QStringLiteral("projectHeader"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    // Add order is the vertical order. followModel comes last because its follow slots touch
    // widgets the add calls create.
    addTitleRow(stack);
    addTabRow(stack);
    m_banner = new NoticeBanner(model, this);
    stack->addWidget(m_banner);
    followModel();
}

// Title row: the brand and its summary, and on the right the check row over the plan line.
void ProjectHeader::addTitleRow(QVBoxLayout *stack)
{
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(16);
    stack->addLayout(titleRow);
    auto *left = new QVBoxLayout;
    left->setSpacing(4);
    QFont titleFont = Theme::displayFont(34, 800);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    // The brand is outside text: plain, cut short with its whole self in the tooltip.
    m_title = new ElidedLine(titleFont, Theme::ink, this);
    m_title->setObjectName(QStringLiteral("brandTitle"));
    left->addWidget(m_title);
    m_summary = new ElidedLine(Theme::monoFont(12), Theme::muted, this);
    m_summary->setObjectName(QStringLiteral("summaryLine"));
    left->addWidget(m_summary);
    left->addStretch(1);
    // Stretch 1 gives the brand column all spare width; the right column keeps its hint.
    titleRow->addLayout(left, 1);
    titleRow->addSpacing(12);

    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    titleRow->addLayout(right, 0);
    addCheckRow(right);
    addPlanLine(right);
    right->addStretch(1);
}

// Check row: the check button, or the running check's progress, and the More menu.
void ProjectHeader::addCheckRow(QVBoxLayout *right)
{
    auto *checkRow = new QHBoxLayout;
    checkRow->setSpacing(8);
    right->addLayout(checkRow);
    // The stack holds the check button and the progress button; followCheck picks which one shows
    // and sizes the stack to it.
    m_checkControl = new QStackedWidget(this);
    m_checkButton = new QPushButton(QStringLiteral("Check ChatGPT now"), this);
    m_checkButton->setObjectName(QStringLiteral("checkChatGPT"));
    SunButtonStyle::apply(m_checkButton);
    // Check Claude in the More menu goes through the same startCheck with another assistant id.
    Focus::onPress(m_checkButton, Focus::Press::acts, &QPushButton::clicked, this, [this] { startCheck(QStringLiteral("chatgpt")); });
    m_progressButton = new CheckProgressButton(this);
    // Pressing the progress sets the session's showCheck, which the main window answers by opening
    // its check sheet.
    Focus::onPress(m_progressButton, Focus::Press::shows, &QAbstractButton::clicked, this, [this] { m_checks.setShowCheck(true); });
    m_checkControl->addWidget(m_checkButton);
    m_checkControl->addWidget(m_progressButton);
    checkRow->addStretch(1);
    checkRow->addWidget(m_checkControl, 0, Qt::AlignVCenter);

    m_moreMenu = new QMenu(this);
    m_moreMenu->setObjectName(QStringLiteral("moreMenu"));
    auto *more = new QPushButton(this);
    MoreMenuStyle::apply(more);
    more->setObjectName(QStringLiteral("moreButton"));
    more->setToolTip(QStringLiteral("More checks and brand actions"));
    more->setAccessibleName(QStringLiteral("More"));
    // The button pops up the menu; rebuildMoreMenu refills its entries whenever the key, the check
    // state or the project change.
    more->setMenu(m_moreMenu);
    m_moreButton = more;
    checkRow->addWidget(more, 0, Qt::AlignVCenter);
}

// Plan line: the plan proper, or the way to connect ChatGPT.
void ProjectHeader::addPlanLine(QVBoxLayout *right)
{
    m_planRow = new QWidget(this);
    auto *planLayout = new QHBoxLayout(m_planRow);
    planLayout->setContentsMargins(0, 0, 0, 0);
    planLayout->setSpacing(0);
    // The leading stretch pushes the plan line to the right edge.
    planLayout->addStretch(1);
    m_planProper = new QWidget(m_planRow);
    auto *proper = new QHBoxLayout(m_planProper);
    proper->setContentsMargins(0, 0, 0, 0);
    proper->setSpacing(4);
    m_planText = new QLabel(m_planProper);
    m_planText->setTextFormat(Qt::PlainText);
    m_planText->setFont(Theme::textFont(TextStyle::caption));
    m_planText->setForegroundRole(QPalette::PlaceholderText);
    proper->addWidget(m_planText, 0, Qt::AlignVCenter);
    auto *manage = new LinkButton(QStringLiteral("Manage usage"), m_planProper);
    manage->setObjectName(QStringLiteral("planManageUsage"));
    manage->setFont(Theme::textFont(TextStyle::caption));
    Focus::onPress(manage, Focus::Press::shows, &QAbstractButton::clicked, this, [this] { m_model.openUsagePage(); });
    proper->addWidget(manage, 0, Qt::AlignVCenter);
    planLayout->addWidget(m_planProper);
    // followPlan shows at most one of m_planProper and this button, and hides the whole row when
    // neither applies.
    m_continue = new QPushButton(QStringLiteral("Continue with ChatGPT"), m_planRow);
    m_continue->setObjectName(QStringLiteral("continueWithChatGPT"));
    TextLinkStyle::apply(m_continue);
    Focus::onPress(m_continue, Focus::Press::shows, &QPushButton::clicked, this, [this] {
        // The settings callback may be empty; then the press does nothing.
        if (m_openSettings)
            m_openSettings();
    });
    planLayout->addWidget(m_continue);
    right->addWidget(m_planRow);
}

// Tab row: the tabs, the sentiment still being read, and the filter menus.
void ProjectHeader::addTabRow(QVBoxLayout *stack)
{
    auto *tabs = new QWidget(this);
    auto *tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(10);
    m_tabBar = new ProjectTabBar(m_model, this);
    tabRow->addWidget(m_tabBar, 0, Qt::AlignVCenter);
    // The stretch and the 12-pixel spacing push the sentiment indicator to the right end, away
    // from the tabs.
    tabRow->addStretch(1);
    tabRow->addSpacing(12);
    m_analyzing = new QWidget(this);
    m_analyzing->setObjectName(QStringLiteral("readingSentiment"));
    auto *analyzing = new QHBoxLayout(m_analyzing);
    analyzing->setContentsMargins(0, 0, 0, 0);
    analyzing->setSpacing(10);
    analyzing->addWidget(new ProgressRing(RingStyle::check(12), m_analyzing), 0, Qt::AlignVCenter);
    analyzing->addWidget(new TextBlock(QStringLiteral("Reading sentiment\u2026"), Theme::monoFont(11), Theme::muted,
                                       TextFit::line, m_analyzing),
                         0, Qt::AlignVCenter);
    tabRow->addWidget(m_analyzing, 0, Qt::AlignVCenter);

    // The row's hint calls widestFilters each time, so the room widths recorded in followFilters
    // decide whether the filters fit beside the tabs.
    auto *filters = new FilterRow([this] { return widestFilters(); }, this);
    auto *filterRow = new QHBoxLayout(filters);
    filterRow->setContentsMargins(0, 0, 0, 0);
    addFilterMenus(filterRow);
    filterRow->addStretch(1);
    // The filters end the tab row, or go under the tabs where the window is too narrow for both.
    stack->addLayout(new SideBySide(tabs, filters, 10));
}

// The assistant, tag, model and time filter menus.
void ProjectHeader::addFilterMenus(QHBoxLayout *filters)
{
    filters->setSpacing(filterSpacing);
    // Builds one menu inside its own fixed-size room and records the room under `which`. That
    // index ties the menu to filterChoices, m_filterRooms and m_filterRoomWidths: 0 assistant, 1
    // tag, 2 model, 3 time.
    const auto makeMenu = [this, filters](const QString &name, int which) {
        // Each menu stands at the start of its own room, so a shorter title leaves the rest of the
        // row where it was.
        auto *room = new QWidget(this);
        room->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto *roomLayout = new QHBoxLayout(room);
        roomLayout->setContentsMargins(0, 0, 0, 0);
        m_filterRooms[which] = room;
        auto *menu = new FilterMenu(
            QString(), false,
            [this, which](QMenu *items) {
                // Items are listed from filterChoices as it stands at the time of the call, so
                // they follow the current report and project.
                for (const FilterChoice &choice : filterChoices(which)) {
                    FilterMenu::addItem(items, choice.title, this, [this, apply = choice.apply] {
                        // Each choice edits a copy of the current filter and sets it back, so the
                        // other filter fields stay as they were.
                        Report::Filter f = m_model.filter();
                        apply(f);
                        m_model.setFilter(f);
                    });
                }
            },
            room);
        menu->setObjectName(name);
        // The same title limit is passed to FilterMenu::sizeFor in followFilters, so the measured
        // widths match the titles shown.
        menu->setWidestTitle(filterTitleRoom);
        roomLayout->addWidget(menu, 0, Qt::AlignLeft | Qt::AlignVCenter);
        filters->addWidget(room);
        return menu;
    };
    m_hostMenu = makeMenu(QStringLiteral("assistantFilter"), 0);
    m_tagMenu = makeMenu(QStringLiteral("tagFilter"), 1);
    m_modelMenu = makeMenu(QStringLiteral("modelFilter"), 2);
    m_timeMenu = makeMenu(QStringLiteral("timeFilter"), 3);
}

QList<ProjectHeader::FilterChoice> ProjectHeader::filterChoices(int which) const
{
    QList<FilterChoice> choices;
    if (which == 0) {
        // Assistant menu: a choice that clears the host, then one per host in the report.
        choices.append({QStringLiteral("All assistants"), [](Report::Filter &f) { f.host.reset(); }});
        for (const QString &host : m_report.hosts)
            choices.append({assistantName(host), [host](Report::Filter &f) { f.host = host; }});
    } else if (which == 1) {
        choices.append({QStringLiteral("All tags"), [](Report::Filter &f) { f.tag.reset(); }});
        for (const QString &tag : m_project.allTags())
            choices.append({FilterMenu::tagTitle(tag), [tag](Report::Filter &f) { f.tag = tag; }});
    } else if (which == 2) {
        choices.append({QStringLiteral("All models"), [](Report::Filter &f) { f.model.reset(); }});
        for (const QString &slug : m_project.answerModels())
            choices.append({modelName(slug), [slug](Report::Filter &f) { f.model = slug; }});
    } else {
        // Time menu: 7, 30 and 90 days, then All time; unlike the other menus, its clearing choice
        // comes last.
        for (const int days : {7, 30, 90})
            choices.append({QStringLiteral("Last %1 days").arg(days), [days](Report::Filter &f) { f.days = days; }});
        choices.append({QStringLiteral("All time"), [](Report::Filter &f) { f.days.reset(); }});
    }
    return choices;
}

int ProjectHeader::widestFilters() const
{
    int width = 0;
    int shown = 0;
    // Sums the recorded widths of the rooms not hidden, plus spacing between them: rooms of 120,
    // 90 and 100 give 310 plus two filterSpacing.
    for (int which = 0; which < int(m_filterRooms.size()); ++which) {
        // isHidden follows followFilters' own setVisible calls, even before the header is on
        // screen, where isVisible would be false for every room.
        if (m_filterRooms[which]->isHidden())
            continue;
        width += m_filterRoomWidths[which];
        ++shown;
    }
    // With no rooms shown, max keeps the spacing term at zero instead of negative.
    return width + std::max(0, shown - 1) * filterSpacing;
}

// What the header follows in the model, and its first look.
void ProjectHeader::followModel()
{
    connect(&m_checks, &CheckSession::runningChanged, this, &ProjectHeader::followCheck);
    connect(&m_checks, &CheckSession::checkProgressChanged, this, &ProjectHeader::followCheck);
    // Only the Claude entry depends on the Anthropic key, but the whole menu is rebuilt.
    connect(&m_model, &AppModel::anthropicKeyChanged, this, &ProjectHeader::rebuildMoreMenu);
    connect(&m_model, &AppModel::openAIKeyChanged, this, &ProjectHeader::followPlan);
    connect(&m_model.settings(), &Settings::chatGPTModelChanged, this, &ProjectHeader::followPlan);
    connect(&m_model, &AppModel::availableModelsChanged, this, &ProjectHeader::followPlan);
    connect(&m_model, &AppModel::planAvailableChanged, this, &ProjectHeader::followPlan);
    connect(&m_model, &AppModel::tabChanged, this, &ProjectHeader::followFilters);
    connect(&m_model, &AppModel::filterChanged, this, &ProjectHeader::followFilters);
    connect(&m_model, &AppModel::analyzingChanged, this,
            [this] { m_analyzing->setVisible(m_model.analyzing()); });
    m_analyzing->setVisible(m_model.analyzing());
    // Initial sync, since none of the signals has fired yet.
    followCheck();
    followPlan();
    followFilters();
}

QList<FilterMenu *> ProjectHeader::filterMenus() const
{
    return {m_hostMenu, m_tagMenu, m_modelMenu, m_timeMenu};
}

QWidget *ProjectHeader::continueButton() const
{
    return m_continue;
}

void ProjectHeader::setProject(const Project &project, const Report &report)
{
    // m_severalModels is recomputed only when the runs data is not shared with the copy already
    // held; otherwise the earlier answer stands.
    if (!project.runs.isSharedWith(m_project.runs))
        m_severalModels = project.answerModels(2).size() >= 2;
    // Another brand's menus make rooms of their own.
    if (project.id != m_project.id)
        m_filterRoomWidths.fill(0);
    // Stored before the updates below, because rebuildMoreMenu and followFilters read m_project
    // and m_report.
    m_project = project;
    m_report = report;
    m_title->setText(project.brand);
    m_title->setToolTip(plainToolTip(project.brand));
    m_summary->setText(summaryLine(project, report));
    m_summary->setToolTip(plainToolTip(competitorsToolTip(project)));
    rebuildMoreMenu();
    followFilters();
}

QString ProjectHeader::summaryLine(const Project &project, const Report &report)
{
    const auto counted = [](int count, const QString &word) {
        // A count of 1 gives "1 prompt"; any other count takes an s, as in "0 checks" or "12
        // prompts".
        return QString::number(count) + u' ' + word + (count == 1 ? QString() : QStringLiteral("s"));
    };
    QStringList parts{counted(report.promptCount, QStringLiteral("prompt")),
                      counted(report.totals.runs, QStringLiteral("check"))};
    // No schedule, or "off", adds nothing; any other value is shown as "checks " followed by it.
    if (project.schedule && *project.schedule != QLatin1String("off"))
        parts.append(QStringLiteral("checks ") + *project.schedule);
    if (!project.competitors.isEmpty()) {
        // At most three competitors are named and the rest counted: with five, "vs A, B, C +2".
        QString vs = QStringLiteral("vs ") + project.competitors.mid(0, 3).join(QStringLiteral(", "));
        if (project.competitors.size() > 3)
            vs += QStringLiteral(" +") + QString::number(project.competitors.size() - 3);
        parts.append(vs);
    }
    // Parts are joined with a middle dot, as in "12 prompts · 1 check".
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString ProjectHeader::competitorsToolTip(const Project &project)
{
    if (project.competitors.isEmpty())
        return {};
    return QStringLiteral("Competitors: ") + project.competitors.join(QStringLiteral(", "));
}

ProjectHeader::PlanLine ProjectHeader::planLine(const AppModel &model)
{
    // A plan comes first. Without one, a missing billing path offers Continue with ChatGPT, and a
    // billing path with no plan hides the line.
    if (model.planAvailable())
        return PlanLine::plan;
    if (!model.billingPath())
        return PlanLine::continueWithChatGPT;
    return PlanLine::none;
}

QString ProjectHeader::planText(const AppModel &model)
{
    const QString chosen = model.settings().chatGPTModel();
    QString name = chosen;
    // The chosen slug is shown as it is unless availableModels lists it, in which case its display
    // name is used; the trailing dot leads into the Manage usage link.
    for (const ChatGPTModel &entry : model.availableModels()) {
        if (entry.slug == chosen) {
            name = entry.name;
            break;
        }
    }
    return QStringLiteral("Using ChatGPT plan \u00B7 ") + name + QStringLiteral(" \u00B7");
}

void ProjectHeader::rebuildMoreMenu()
{
    // The menu is rebuilt from scratch each time, so its entries follow the current key, check
    // state and project.
    m_moreMenu->clear();
    if (!m_model.anthropicKey().isEmpty()) {
        QAction *claude = m_moreMenu->addAction(QStringLiteral("Check Claude"), this,
                                                [this] { startCheck(QStringLiteral("claude")); });
        // Claude cannot be started while a check is running.
        claude->setEnabled(!m_checks.running());
    }
    m_moreMenu->addSeparator();
    m_moreMenu->addAction(QStringLiteral("Edit Brand\u2026"), this, [this] {
        if (m_edit)
            m_edit();
    });
    QAction *exportCSV = m_moreMenu->addAction(QStringLiteral("Export CSV\u2026"), this, &ProjectHeader::exportCSV);
    // Export is offered only when the brand has runs.
    exportCSV->setEnabled(!m_project.runs.isEmpty());
}

void ProjectHeader::exportCSV()
{
    // Looked up by the selected id from the model rather than taken from m_project; a selection no
    // longer in the list exports nothing.
    const std::optional<Project> project = m_model.projectList().project(m_model.selectedProjectID());
    if (!project)
        return;
    // The panel runs its own event loop: a link handled meanwhile may select another brand, or
    // take this header away, so the export names the brand the user asked for and uses no member.
    AppModel &model = m_model;
    const QString path = FileChooser::saveFile(window(), AppModel::answersFileName(*project));
    // A write that fails shows in the model's notice.
    if (!path.isEmpty())
        startForUser(model, model.exportAnswersCSV(project->id, path));
}

void ProjectHeader::followCheck()
{
    const bool running = m_checks.running().has_value();
    // The progress is set only while running, because running() is dereferenced.
    if (running)
        m_progressButton->setProgress(m_checks.checkProgress(), *m_checks.running());
    // The keyboard on the button that goes waits in the quiet place: a key pressed again as the check
    // starts or ends starts nothing.
    Focus::keepThrough(m_checkControl, [&] {
        m_checkControl->setCurrentWidget(running ? static_cast<QWidget *>(m_progressButton) : m_checkButton);
        // The stack takes the current page's hint as its fixed size, so it shrinks back to the
        // check button instead of keeping the wider of the two.
        m_checkControl->setFixedSize(m_checkControl->currentWidget()->sizeHint());
    });
    // Rebuilt so Check Claude is enabled or disabled with the running state.
    rebuildMoreMenu();
}

void ProjectHeader::followPlan()
{
    const PlanLine line = planLine(m_model);
    // The text is set even while hidden, so it is current when the plan line appears.
    m_planText->setText(planText(m_model));
    m_planProper->setVisible(line == PlanLine::plan);
    m_continue->setVisible(line == PlanLine::continueWithChatGPT);
    m_planRow->setVisible(line != PlanLine::none);
}

void ProjectHeader::followFilters()
{
    const Report::Filter &filter = m_model.filter();
    // On the prompts tab every menu and room is hidden.
    const bool prompts = m_model.tab() == AppModel::ProjectTab::prompts;

    m_hostMenu->setTitle(filter.host ? assistantName(*filter.host) : QStringLiteral("All assistants"));
    m_hostMenu->setActive(filter.host.has_value());
    m_tagMenu->setTitle(filter.tag ? FilterMenu::tagTitle(*filter.tag) : QStringLiteral("All tags"));
    m_tagMenu->setActive(filter.tag.has_value());
    m_modelMenu->setTitle(filter.model ? modelName(*filter.model) : QStringLiteral("All models"));
    m_modelMenu->setActive(filter.model.has_value());
    m_timeMenu->setTitle(filter.days ? QStringLiteral("Last %1 days").arg(*filter.days) : QStringLiteral("All time"));
    m_timeMenu->setActive(filter.days.has_value());

    // Whether each menu applies. The assistants are those of the chosen model's checks, so a model
    // of one assistant leaves the assistant menu out.
    const std::array<bool, 4> applies{m_report.hosts.size() >= 2, !m_project.allTags().isEmpty(), m_severalModels, true};
    const QList<FilterMenu *> menus = filterMenus();
    for (int which = 0; which < int(applies.size()); ++which) {
        FilterMenu *menu = menus.at(which);
        menu->setVisible(!prompts && applies[which]);
        // A menu's room is as wide as its widest choice, and it stays while the brand is on show,
        // also while the menu is left out: a choice in the row never moves the menus after it.
        if (applies[which]) {
            // The width is the larger of the menu's hint and the size each choice's title would
            // need, and the room keeps the largest seen for this brand. If the titles need 80, 140
            // and 110 and the room was 150, it stays 150.
            int widest = menu->sizeHint().width();
            for (const FilterChoice &choice : filterChoices(which))
                widest = std::max(widest, FilterMenu::sizeFor(choice.title, filterTitleRoom).width());
            m_filterRoomWidths[which] = std::max(m_filterRoomWidths[which], widest);
        }
        QWidget *room = m_filterRooms[which];
        room->setFixedSize(m_filterRoomWidths[which], menu->sizeHint().height());
        // A room that ever had width stays visible while its menu is hidden, so later menus keep
        // their place; a room never measured stays hidden.
        room->setVisible(!prompts && m_filterRoomWidths[which] > 0);
    }
}

void ProjectHeader::startCheck(const QString &assistant)
{
    // Both entry points, the check button and Check Claude, come through here with their assistant
    // id.
    startForUser(m_model, m_model.startCheck(assistant));
}

} // namespace corvane
