/*
 * Builds the briefing screen: a main column with the date, a headline, one card per change (or an
 * empty-state card) and a line for the quiet prompts, beside a fixed-width side column with
 * per-assistant averages on a night panel and a row per brand. Static helpers derive every text
 * and number from a Briefing and the projects, so they can be worked out without widgets. rebuild
 * retires the whole content widget and builds it afresh, both on construction and on each setData.
 * The callbacks for opening a change, tracking a new name and opening a brand are stored as
 * members and are called only when set.
 */
#include "ui/report/BriefingView.h"

#include "analysis/Bidi.h"
#include "analysis/Catalogue.h"
#include "analysis/Counting.h"
#include "analysis/Insights.h"
#include "analysis/Metrics.h"
#include "base/AppError.h"
#include "base/Text.h"
#include "matching/Detector.h"
#include "model/Clock.h"
#include "model/Dates.h"
#include "ui/theme/BorderedButton.h"
#include "ui/theme/Card.h"
#include "ui/theme/ClearLayout.h"
#include "ui/theme/Condition.h"
#include "ui/theme/Focus.h"
#include "ui/theme/SectionTitle.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/SymbolViews.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/TextLinkStyle.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

const DynamicColor white{QColor(Qt::white)};

// Adds an "s" for any count other than 1, so 0 gives "0 changes" and 1 gives "1 change".
QString plural(qint64 count, const QString &word)
{
    return QString::number(count) + QLatin1Char(' ') + word + (count == 1 ? QString() : QStringLiteral("s"));
}

// An assistant's bar on the night panel: the latest average filled in sun over a pale track, and
// a white tick at the average before, standing 3 points above and below the bar.
class AssistantBar : public QWidget {
public:
    // Both values are percentages of the bar's width; `before` is empty when the assistant has had
    // only one check.
    AssistantBar(int now, std::optional<int> before) : m_now(now), m_before(before)
    {
        setObjectName(QStringLiteral("assistantBar"));
        setFixedHeight(16);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return QSize(200, 16); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal w = width();
        // The 10-point track is centred in the 16-point height: (16 − 10) / 2 = 3, which is where
        // the tick's 3 points above and below come from.
        const qreal top = (height() - 10) / 2.0;
        // The track is white at 16% opacity: lround(0.16 × 255) = 41.
        p.fillPath(capsule(QRectF(0, top, w, 10)), QColor(255, 255, 255, int(std::lround(0.16 * 255))));
        // For example, a 200-point bar at 45% fills 90 points. Values above 100 stop at the full
        // width, and 0 or less draws no fill.
        const qreal fill = std::clamp(w * m_now / 100.0, 0.0, w);
        if (fill > 0)
            p.fillPath(capsule(QRectF(0, top, fill, 10)), Theme::sun.color());
        if (m_before)
            p.fillRect(QRectF(w * *m_before / 100.0 - 1, 0, 2, 16), Qt::white);
    }

private:
    int m_now;
    std::optional<int> m_before;
};

// A brand of the side column: its condition, its name and its latest visibility, the whole row one
// button.
class BrandRow : public QAbstractButton {
public:
    BrandRow(QString brand, std::optional<int> visibility) : m_brand(std::move(brand)), m_visibility(visibility)
    {
        setObjectName(QStringLiteral("brandRow"));
        // A name past what a tooltip shows is spoken as far as one shows it.
        setAccessibleName(isolated(text::truncated(m_brand, longestToolTip)) + QStringLiteral(", ") + value());
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // An en dash stands for a brand with no visibility yet.
    QString value() const { return m_visibility ? QString::number(*m_visibility) + QLatin1Char('%') : QStringLiteral("\u2013"); }
    QSize sizeHint() const override
    {
        // The height is the tallest of the icon, the name and the value, plus 2 points and the
        // focus padding above and below.
        const qreal height = std::max({Symbols::size(18).height(), QFontMetricsF(nameFont()).height(),
                                       QFontMetricsF(Theme::monoFont(13)).height()});
        // Room round the row for the focus ring.
        return QSize(240, int(std::ceil(height)) + 2 + 2 * Focus::linkPadding);
    }

protected:
    static QFont nameFont() { return Theme::displayFont(15, 650); }
    // The room the focus ring takes at either end of the row, beside what it rings.
    static constexpr qreal inset = Focus::linkPadding;

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Keyboard focus rings the row, as it does a link: the ring stands out from the card, where
        // a pale fill did not.
        if (Focus::shown(this))
            Focus::drawRing(p, QRectF(rect()), 6);
        if (isDown())
            p.setOpacity(0.6);
        const qreal centre = height() / 2.0;
        const QSizeF icon = Symbols::size(18);
        // The icon is centred in a 24-point slot after the inset; the name starts 10 points past
        // that slot.
        const QRectF iconBox(inset + 12 - icon.width() / 2, centre - icon.height() / 2, icon.width(), icon.height());
        if (m_visibility) {
            const Condition condition(*m_visibility);
            // Only the sun symbol is drawn in sun colour; every other condition is drawn in fog,
            // and sun is passed as the second colour in both cases.
            const bool sun = condition.symbol == QLatin1String("sun.max.fill");
            Symbols::draw(p, condition.symbol, iconBox, sun ? Theme::sun.color() : Theme::fog.color(), Theme::sun.color());
        } else {
            // With no visibility the row shows a plain cloud in fog.
            Symbols::draw(p, QStringLiteral("cloud"), iconBox, Theme::fog.color(), Theme::fog.color());
        }
        const QFontMetricsF valueMetrics(Theme::monoFont(13));
        const QString shown = value();
        const qreal valueWidth = valueMetrics.horizontalAdvance(shown);
        p.setFont(Theme::monoFont(13));
        p.setPen(Theme::ink.color());
        // The value is right-aligned 3 points inside the focus inset, and its width is measured
        // first so the name can stop before it.
        const qreal valueRight = width() - inset - 3;
        p.drawText(QPointF(valueRight - valueWidth, centre - valueMetrics.height() / 2 + valueMetrics.ascent()), shown);
        const QFontMetricsF nameMetrics(nameFont());
        const qreal left = inset + 24 + 10;
        p.setFont(nameFont());
        // The name is elided to the room between its start and the value, keeping a 10-point gap;
        // the width never goes below 0 on a very narrow row.
        p.drawText(QPointF(left, centre - nameMetrics.height() / 2 + nameMetrics.ascent()),
                   elided(m_brand, nameFont(), std::max(0.0, valueRight - valueWidth - 10 - left)));
    }

private:
    QString m_brand;
    std::optional<int> m_visibility;
};

} // namespace

// ---- change card ------------------------------------------------------------

QString ChangeCard::label(const Change &change)
{
    QString kind;
    // A moved change takes its word from isBad, so a move is labelled FOGGIER or CLEARER by its
    // direction.
    switch (change.kind) {
    case Change::Kind::foggier: kind = QStringLiteral("FOGGIER"); break;
    case Change::Kind::newName: kind = QStringLiteral("NEW NAME"); break;
    case Change::Kind::moved: kind = change.isBad() ? QStringLiteral("FOGGIER") : QStringLiteral("CLEARER"); break;
    case Change::Kind::clearer: kind = QStringLiteral("CLEARER"); break;
    }
    const QString separator = QStringLiteral(" \u00B7 ");
    // A name longer than a tooltip shows is cut where a tooltip cuts it, as the card's sentences cut it.
    return kind + separator + isolated(text::truncated(change.brand, longestToolTip).toUpper()) + separator
        + assistantName(change.host).toUpper();
}

QString ChangeCard::figures(const Change &change)
{
    // Both ends must be known; for example, from 40 to 25 gives "40% → 25%", and a missing end
    // gives an empty string that the card leaves out.
    if (!change.from || !change.to)
        return QString();
    return QString::number(*change.from) + QStringLiteral("% \u2192 ") + QString::number(*change.to) + QLatin1Char('%');
}

QString ChangeCard::linkTitle(const Change &change)
{
    // A change tied to a prompt leads to that prompt's answers; any other change leads to the
    // forecast.
    return change.promptID ? QStringLiteral("Read the answers") : QStringLiteral("See the forecast");
}

QString ChangeCard::linkName(const Change &change)
{
    // The spoken name adds the change's title, so each card's link is told apart from the others.
    return linkTitle(change) + QStringLiteral(": ") + change.title;
}

ChangeCard::ChangeCard(Change change, std::function<void()> onOpen, std::function<void()> onTrack, QWidget *parent)
    : RoundedPanel(Theme::card, 16, 18, 8, parent), m_change(std::move(change))
{
    const bool bad = m_change.isBad();
    // A bad change is marked twice: a 1.5-point sun border here, and an amber label below.
    if (bad)
        setBorder(Theme::sun, 1.5);

    auto *top = new QHBoxLayout;
    // A narrow card wraps the label rather than cut the brand or the assistant from it.
    auto *label = new TextBlock(ChangeCard::label(m_change), Theme::monoFont(11, true), bad ? Theme::amber : Theme::muted);
    label->setObjectName(QStringLiteral("changeLabel"));
    label->setWordsMayBreak(true);
    top->addWidget(label, 1);
    // The figures sit top-aligned beside the label and are added only when figures() gives text.
    if (const QString numbers = figures(m_change); !numbers.isEmpty()) {
        auto *figure = new TextBlock(numbers, Theme::monoFont(11), Theme::muted, TextFit::line);
        figure->setObjectName(QStringLiteral("changeFigures"));
        top->addWidget(figure, 0, Qt::AlignTop);
    }
    stack()->addLayout(top);

    // Both name brands, which may be one long word: it breaks inside rather than widening the card.
    auto *title = new TextBlock(m_change.title, Theme::displayFont(19, 700), Theme::ink);
    title->setObjectName(QStringLiteral("changeTitle"));
    title->setWordsMayBreak(true);
    stack()->addWidget(title);
    auto *detail = new TextBlock(m_change.detail, Theme::textFont(TextStyle::callout), Theme::muted);
    detail->setObjectName(QStringLiteral("changeDetail"));
    detail->setWordsMayBreak(true);
    stack()->addWidget(detail);

    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(0, 2, 0, 0);
    actions->setSpacing(12);
    // The Track button appears only for a change that names a new brand.
    if (m_change.newBrand) {
        // The name is tracked whole; the button names it as far as a tooltip would.
        auto *track = new BorderedButton(QStringLiteral("Track ")
                                         + isolated(text::truncated(*m_change.newBrand, longestToolTip)));
        track->setObjectName(QStringLiteral("track"));
        // The callbacks are tested at press time, so an empty function gives a button that does
        // nothing.
        Focus::onPress(track, Focus::Press::acts, &QAbstractButton::clicked, this, [onTrack] {
            if (onTrack)
                onTrack();
        });
        actions->addWidget(track);
    }
    auto *link = new QPushButton(linkTitle(m_change));
    link->setObjectName(QStringLiteral("open"));
    link->setAccessibleName(linkName(m_change));
    TextLinkStyle::apply(link);
    Focus::onPress(link, Focus::Press::shows, &QPushButton::clicked, this, [onOpen] {
        if (onOpen)
            onOpen();
    });
    actions->addWidget(link);
    actions->addStretch(1);
    stack()->addLayout(actions);
}

// ---- derived values ---------------------------------------------------------

int BriefingView::worthALook(const Briefing &briefing)
{
    // Counts only the changes that isBad reports, which makes this the number the headline leads
    // with.
    return int(std::count_if(briefing.changes.begin(), briefing.changes.end(), [](const Change &c) { return c.isBad(); }));
}

QString BriefingView::headline(const Briefing &briefing)
{
    // There are three cases. With 2 bad changes and 5 steady prompts it reads "2 changes worth a
    // look. 5 prompts held steady."; with no changes it is the all-clear; otherwise, say with 3
    // good changes, it reads "3 changes, all good news."
    if (const int bad = worthALook(briefing); bad >= 1)
        return plural(bad, QStringLiteral("change")) + QStringLiteral(" worth a look. ")
            + plural(briefing.steady, QStringLiteral("prompt")) + QStringLiteral(" held steady.");
    if (briefing.changes.isEmpty())
        return QStringLiteral("All clear. Nothing changed since the last checks.");
    return plural(briefing.changes.size(), QStringLiteral("change")) + QStringLiteral(", all good news.");
}

QString BriefingView::dateLine(const QDateTime &now, const std::optional<QDateTime> &lastCheck, const QLocale &locale)
{
    QString line = Dates::weekdayMonthDay(now, locale);
    if (lastCheck)
        line += QStringLiteral(" \u00B7 LAST CHECK ") + Dates::monthDayTime(*lastCheck, locale);
    // The whole line, weekday and check time alike, is upper-cased by the locale's rules.
    return locale.toUpper(line);
}

namespace {

// The project's checks with an answer to an active prompt, in stored order.
QList<const Run *> countedRuns(const Project &project, const CountedAnswers &counted)
{
    QList<const Run *> runs;
    for (const Run &run : project.runs) {
        // A run counts when CountedAnswers finds at least one answer in it that it counts.
        if (counted.anyOf(run))
            runs.append(&run);
    }
    return runs;
}

// The share of the check's answers to active prompts that name the brand.
int countedShare(const Run &run, const CountedAnswers &counted, const Metrics::Detector &detector)
{
    qint64 named = 0;
    qint64 total = 0;
    for (const Answer &answer : run.answers) {
        // Answers that CountedAnswers does not count are left out of both the total and the count
        // of answers naming the brand.
        if (!counted(run, answer))
            continue;
        ++total;
        if (detector.detect(answer.text).namesBrand())
            ++named;
    }
    // The share is named answers over counted answers; what a total of 0 gives is
    // Metrics::percent's rule.
    return Metrics::percent(named, total);
}

} // namespace

QString BriefingView::emptyStateText(const QList<Project> &projects)
{
    const bool compared = std::any_of(projects.begin(), projects.end(), [](const Project &p) {
        // "Compared" means at least one brand has two or more counted runs, which is what a change
        // needs before it can be found.
        return countedRuns(p, CountedAnswers(p, std::nullopt)).size() >= 2;
    });
    return compared ? QStringLiteral("Nothing moved. Every prompt answered the way it did last time.")
                    : QStringLiteral("Changes show up here after a brand's second check.");
}

QString BriefingView::quietLine(int steady)
{
    // Zero or fewer steady prompts give an empty line, and mainColumn then adds nothing.
    if (steady < 1)
        return QString();
    return QStringLiteral("Quiet: ") + plural(steady, QStringLiteral("prompt check"))
        + QStringLiteral(" answered the same way as last time.");
}

QStringList BriefingView::assistants(const QList<Project> &projects)
{
    QStringList hosts;
    for (const Project &project : projects) {
        const CountedAnswers counted(project, std::nullopt);
        for (const Run &run : project.runs) {
            // Each host is taken once, and only when it has a run with a counted answer; the list
            // is sorted so the panel order does not depend on the order of projects or runs.
            if (!hosts.contains(run.host) && counted.anyOf(run))
                hosts.append(run.host);
        }
    }
    std::sort(hosts.begin(), hosts.end());
    return hosts;
}

BriefingView::Average BriefingView::averages(const QString &host, const QList<Project> &projects)
{
    QList<int> latest;
    QList<int> previous;
    for (const Project &project : projects) {
        const CountedAnswers counted(project, std::nullopt);
        QList<const Run *> runs = countedRuns(project, counted);
        // Only this assistant's runs are kept. The stable sort orders them by time and keeps
        // stored order among equal times.
        runs.removeIf([&](const Run *run) { return run->host != host; });
        std::stable_sort(runs.begin(), runs.end(), [](const Run *a, const Run *b) { return a->at < b->at; });
        const Metrics::Detector detector(project.nameSet());
        // Each brand adds its latest share, and adds a previous share only when it has a second
        // run on this assistant; a brand with no runs there adds neither.
        if (runs.size() >= 1)
            latest.append(countedShare(*runs.last(), counted, detector));
        if (runs.size() >= 2)
            previous.append(countedShare(*runs[runs.size() - 2], counted, detector));
    }
    const auto mean = [](const QList<int> &shares) {
        qint64 sum = 0;
        for (int share : shares)
            sum += share;
        // Integer division truncates: shares of 40 and 55 average to 47. It is called only on
        // non-empty lists, so it never divides by zero.
        return int(sum / shares.size());
    };
    Average average;
    if (!latest.isEmpty())
        average.now = mean(latest);
    if (!previous.isEmpty())
        average.before = mean(previous);
    return average;
}

std::optional<Report::RunPoint> BriefingView::latestPoint(const Project &project)
{
    // Builds a full Report for the brand just to read the last point of its trend.
    const Report report(project);
    if (report.trend.isEmpty())
        return std::nullopt;
    return report.trend.last();
}

// ---- the screen -------------------------------------------------------------

BriefingView::BriefingView(Briefing briefing, QList<Project> projects, ChangeAction onOpen, ChangeAction onTrack,
                           ProjectAction onOpenProject, QWidget *parent)
    : QWidget(parent), m_briefing(std::move(briefing)), m_onOpen(std::move(onOpen)), m_onTrack(std::move(onTrack)),
      m_onOpenProject(std::move(onOpenProject))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    rebuild(projects);
}

// A `latest` of nullopt makes brandsCard work out each brand's visibility from its report instead.
void BriefingView::setData(Briefing briefing, QList<Project> projects, std::optional<LatestVisibility> latest)
{
    m_briefing = std::move(briefing);
    m_latest = std::move(latest);
    rebuild(projects);
}

void BriefingView::rebuild(const QList<Project> &projects)
{
    // The old content is retired before the new one is built, so a rebuild never leaves two copies
    // in the layout.
    retireWidget(m_content);
    m_content = new QWidget;
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    row->addWidget(mainColumn(projects), 1, Qt::AlignTop);
    row->addWidget(sideColumn(projects), 0, Qt::AlignTop);
    layout()->addWidget(m_content);
}

QWidget *BriefingView::mainColumn(const QList<Project> &projects)
{
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("mainColumn"));
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);

    auto *head = new QVBoxLayout;
    head->setSpacing(6);
    // The date comes from Clock::now at build time; it changes only when the screen is rebuilt.
    auto *date = new TextBlock(dateLine(Clock::now(), m_briefing.lastCheck), Theme::monoFont(12), Theme::muted);
    date->setObjectName(QStringLiteral("dateLine"));
    head->addWidget(date);
    QFont headlineFont = Theme::displayFont(32, 800);
    headlineFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.8);
    auto *headline = new TextBlock(BriefingView::headline(m_briefing), headlineFont, Theme::ink);
    headline->setObjectName(QStringLiteral("headline"));
    head->addWidget(headline);
    stack->addLayout(head);

    if (m_briefing.changes.isEmpty()) {
        auto *card = new Card;
        card->setObjectName(QStringLiteral("emptyState"));
        auto *label = new QHBoxLayout;
        label->setSpacing(8);
        label->addWidget(new SymbolIcon(QStringLiteral("sun.max.fill"), 13, Theme::ink, Theme::sun), 0, Qt::AlignTop);
        auto *text = new TextBlock(emptyStateText(projects), Theme::textFont(TextStyle::body), Theme::ink);
        text->setObjectName(QStringLiteral("emptyStateText"));
        label->addWidget(text, 1);
        card->content()->addLayout(label);
        stack->addWidget(card);
    }

    // Each card's callbacks capture their change by value, so they still hold it after m_briefing
    // is replaced.
    for (const Change &change : std::as_const(m_briefing.changes)) {
        auto *card = new ChangeCard(
            change,
            [this, change] {
                if (m_onOpen)
                    m_onOpen(change);
            },
            [this, change] {
                if (m_onTrack)
                    m_onTrack(change);
            });
        card->setObjectName(QStringLiteral("changeCard"));
        stack->addWidget(card);
    }

    if (const QString quiet = quietLine(m_briefing.steady); !quiet.isEmpty()) {
        auto *line = new QHBoxLayout;
        line->setContentsMargins(4, 0, 4, 0);
        auto *text = new TextBlock(quiet, Theme::textFont(TextStyle::callout), Theme::muted);
        text->setObjectName(QStringLiteral("quiet"));
        line->addWidget(text);
        stack->addLayout(line);
    }
    return column;
}

QWidget *BriefingView::sideColumn(const QList<Project> &projects)
{
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("sideColumn"));
    // The side column keeps sideColumnWidth, and the main column takes all the remaining width.
    column->setFixedWidth(sideColumnWidth);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    // Both read every brand's answers again; a search the matcher gives up on is said here, since
    // a host rebuilds the screen from its model's signals and nothing may be thrown at Qt.
    try {
        stack->addWidget(assistantsPanel(projects));
        stack->addWidget(brandsCard(projects));
    } catch (const AppError &error) {
        auto *card = new Card;
        card->setObjectName(QStringLiteral("sideFailure"));
        card->addWidget(new TextBlock(error.message(), Theme::textFont(TextStyle::callout), Theme::muted));
        stack->addWidget(card);
    }
    return column;
}

QWidget *BriefingView::assistantsPanel(const QList<Project> &projects)
{
    auto *panel = new RoundedPanel(Theme::night, 18, 18, 12);
    panel->setObjectName(QStringLiteral("assistants"));
    QVBoxLayout *stack = panel->stack();
    stack->addWidget(new TextBlock(QStringLiteral("ACROSS ASSISTANTS"), Theme::monoFont(11, true), Theme::cloud, TextFit::line));
    const QStringList hosts = assistants(projects);
    // With no hosts the panel says so, but it still ends with the legend.
    if (hosts.isEmpty())
        stack->addWidget(new TextBlock(QStringLiteral("No checks yet."), Theme::textFont(TextStyle::callout), Theme::cloud));
    for (const QString &host : hosts) {
        const Average average = averages(host, projects);
        auto *entry = new QVBoxLayout;
        entry->setSpacing(5);
        auto *line = new QHBoxLayout;
        auto *name = new TextBlock(assistantName(host), Theme::textFont(TextStyle::callout), white, TextFit::elided);
        name->setObjectName(QStringLiteral("assistantName"));
        line->addWidget(name, 1, Qt::AlignVCenter);
        // The percentage shows the latest average; the bar below shows both the latest and the
        // earlier average.
        auto *value = new TextBlock(QString::number(average.now) + QLatin1Char('%'), Theme::displayFont(16, 700), white,
                                    TextFit::line);
        value->setObjectName(QStringLiteral("assistantAverage"));
        line->addWidget(value, 0, Qt::AlignVCenter);
        entry->addLayout(line);
        entry->addWidget(new AssistantBar(average.now, average.before));
        stack->addLayout(entry);
    }
    // The legend explains the white tick drawn by AssistantBar.
    stack->addWidget(new TextBlock(QStringLiteral("tick = the check before"), Theme::monoFont(11), Theme::cloud, TextFit::line));
    return panel;
}

QWidget *BriefingView::brandsCard(const QList<Project> &projects)
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("brands"));
    card->addWidget(new SectionTitle(QStringLiteral("Your brands"), QStringLiteral("Latest check \u00B7 all assistants")));
    for (const Project &project : projects) {
        std::optional<int> visibility;
        // When a `latest` map is set it is used alone: a brand missing from it shows the dash
        // rather than falling back to its report.
        if (m_latest) {
            if (const auto known = m_latest->constFind(project.id); known != m_latest->cend())
                visibility = *known;
        } else if (const std::optional<Report::RunPoint> point = latestPoint(project)) {
            visibility = point->visibility;
        }
        auto *row = new BrandRow(project.brand, visibility);
        const QUuid id = project.id;
        // The brand is captured by identifier, not by reference to the project, so the row stays
        // valid after `projects` goes.
        Focus::onPress(row, Focus::Press::shows, &QAbstractButton::clicked, this, [this, id] {
            if (m_onOpenProject)
                m_onOpenProject(id);
        });
        card->addWidget(row);
    }
    return card;
}

} // namespace corvane
