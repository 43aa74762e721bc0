#include "CheckSheet.h"

#include "analysis/Bidi.h"
#include "app/AppModel.h"
#include "model/Clock.h"
#include "ui/theme/BorderedStyle.h"
#include "ui/theme/ClearLayout.h"
#include "ui/theme/Divider.h"
#include "ui/theme/FlowLayout.h"
#include "ui/theme/Focus.h"
#include "ui/theme/LinkButton.h"
#include "ui/theme/RoundedPanel.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/SunButtonStyle.h"
#include "ui/theme/SymbolViews.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

// One line of plain text in a theme colour, right-aligned and cut short: the time line, which
// changes every second.
class PlainLine : public QLabel {
public:
    PlainLine(QFont font, DynamicColor colour) : m_colour(colour)
    {
        setTextFormat(Qt::PlainText);
        setFont(font);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QFontMetricsF metrics(font());
        p.setFont(font());
        p.setPen(m_colour.color());
        p.drawText(QRectF(rect()), Qt::AlignRight | Qt::AlignVCenter,
                   metrics.elidedText(text(), Qt::ElideRight, width()));
    }

private:
    DynamicColor m_colour;
};

namespace {

// How tall a layout's content is at `width`. A layout whose items all keep their height (an
// empty one, between two checks, among them) has no height for a width and gives its size hint.
int heightAt(const QLayout &layout, int width)
{
    return layout.hasHeightForWidth() ? layout.totalHeightForWidth(width) : layout.totalSizeHint().height();
}

// The scrolling column: as tall as its content needs at the width it is given, so the scroll area
// scrolls it rather than squeezing its rows.
class Column : public QWidget {
protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
            fit();
        return QWidget::event(event);
    }

private:
    void fit()
    {
        if (!layout())
            return;
        const int needed = heightAt(*layout(), width());
        if (needed != minimumHeight())
            setMinimumHeight(needed);
    }
};

// An answer's mark: `symbol` 13 points square in a frame 18 wide, with a point clear above and below.
SymbolIcon *answerMark(const QString &symbol, DynamicColor colour)
{
    auto *mark = new SymbolIcon(symbol, Symbols::pointSize(13), colour, colour);
    mark->setProperty("symbol", symbol);
    mark->setFixedSize(18, 15);
    return mark;
}

// The linear progress bar: a sun fill over a faint track, never past full.
class ProgressBar : public QWidget {
public:
    ProgressBar()
    {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setProperty("fraction", m_fraction);
        setAccessibleName(QStringLiteral("Progress"));
    }

    void setFraction(double fraction)
    {
        fraction = std::clamp(fraction, 0.0, 1.0);
        if (fraction == m_fraction)
            return;
        m_fraction = fraction;
        setProperty("fraction", m_fraction);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF track(rect());
        p.fillPath(capsule(track), Theme::fog.color(0.45));
        if (m_fraction > 0)
            p.fillPath(capsule(QRectF(0, 0, std::max(track.height(), track.width() * m_fraction), track.height())),
                       Theme::sun.color());
    }

private:
    double m_fraction = 0.0;
};

// One model of the check as a chip: done, being asked, or waiting.
class ModelChip : public QWidget {
public:
    enum class State { done, current, waiting };

    explicit ModelChip(QString name) : m_name(std::move(name))
    {
        setProperty("symbol", symbol());
        setAccessibleName(m_name);
        setToolTip(plainToolTip(m_name));
        setFont(Theme::textFont(TextStyle::caption, QFont::DemiBold));
        const QFontMetricsF metrics(font());
        setFixedSize(int(std::ceil(8 + 10 + 4 + metrics.horizontalAdvance(m_name) + 8)), int(std::ceil(metrics.height() + 10)));
    }

    void setState(State state)
    {
        if (state == m_state)
            return;
        m_state = state;
        setProperty("symbol", symbol());
        update();
    }

    QString symbol() const
    {
        switch (m_state) {
        case State::done:
            return QStringLiteral("checkmark");
        case State::current:
            return QStringLiteral("circle.dotted");
        case State::waiting:
            return QStringLiteral("circle");
        }
        return {};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(capsule(QRectF(rect())), m_state == State::current ? Theme::sun.color(0.35) : Theme::inset.color());
        const QColor ink = m_state == State::waiting ? Theme::muted.color() : Theme::ink.color();
        Symbols::draw(p, symbol(), QRectF(8, (height() - 10) / 2.0, 10, 10), ink, ink);
        const QFontMetricsF metrics(font());
        p.setFont(font());
        p.setPen(ink);
        p.drawText(QPointF(22, (height() - metrics.height()) / 2 + metrics.ascent()), m_name);
    }

private:
    QString m_name;
    State m_state = State::waiting;
};

// The bar the buttons stand on, pinned under the scrolling content.
class ButtonBar : public QWidget {
public:
    ButtonBar() { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Theme::card.color(0.85));
        p.fillRect(QRectF(0, 0, width(), 1), Theme::line.color());
    }
};

QFont labelFont()
{
    QFont font = Theme::monoFont(11, true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return font;
}

TextBlock *block(const QString &text, const QFont &font, DynamicColor colour, const QString &name,
                 TextFit fit = TextFit::wrapped)
{
    auto *b = new TextBlock(text, font, colour, fit);
    b->setObjectName(name);
    return b;
}

QString requests(qint64 count, qint64 tokens)
{
    QString text = QString::number(count) + QStringLiteral(" request") + (count == 1 ? QString() : QStringLiteral("s"));
    if (tokens >= 1)
        text += QStringLiteral(" \u00B7 ") + formatCount(tokens) + QStringLiteral(" tokens");
    return text;
}

// A row of the usage card under `stack`: its label and, returned, the block of its value.
TextBlock *usageRow(QVBoxLayout *stack, const QString &label, const QString &name)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(block(label, Theme::textFont(TextStyle::callout), Theme::ink, QString(), TextFit::line));
    line->addStretch(1);
    TextBlock *value = block(QString(), Theme::monoFont(13), Theme::muted, name, TextFit::line);
    line->addWidget(value);
    stack->addWidget(row);
    return value;
}

// One of the latest answers: whether it names the brand (or failed), its prompt and its model.
QWidget *answerRow(const LiveCheck::Line &line)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("line"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(10);
    const bool failed = !line.named.has_value();
    SymbolIcon *mark = failed ? answerMark(QStringLiteral("exclamationmark.triangle.fill"), Theme::amber)
        : *line.named         ? answerMark(QStringLiteral("checkmark.circle.fill"), Theme::ink)
                              : answerMark(QStringLiteral("circle"), Theme::fog);
    mark->setAccessibleName(failed ? QStringLiteral("Failed") : *line.named ? QStringLiteral("Named")
                                                                              : QStringLiteral("Not named"));
    layout->addWidget(mark, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    TextBlock *prompt = block(line.prompt, Theme::textFont(TextStyle::callout), Theme::ink, QStringLiteral("prompt"));
    prompt->setMaximumLines(2);
    prompt->setWordsMayBreak(true);
    prompt->setToolTip(plainToolTip(line.prompt));
    texts->addWidget(prompt);
    const QString detail = line.failure ? *line.failure
                                        : (line.named.value_or(false) ? QStringLiteral("Named \u00B7 ")
                                                                      : QStringLiteral("Not named \u00B7 "))
            + line.model;
    TextBlock *second = block(detail, Theme::textFont(TextStyle::caption), Theme::muted, QStringLiteral("detail"),
                              TextFit::elided);
    second->setToolTip(plainToolTip(detail));
    texts->addWidget(second);
    layout->addLayout(texts, 1);
    return row;
}

// What the sheet's tree is built from: another check, or one that asks other models, is billed
// another way or has a last check to compare with, builds it anew; all else changes in place.
bool sameShape(const LiveCheck &a, const LiveCheck &b)
{
    return a.projectID == b.projectID && a.startedAt == b.startedAt && a.brand == b.brand && a.usesPlan == b.usesPlan
        && a.models == b.models && a.previous.has_value() == b.previous.has_value();
}

// Drops what `layout` and the layouts in it know of their items' sizes.
void forgetSizes(QLayout *layout)
{
    layout->invalidate();
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout *inner = layout->itemAt(i)->layout())
            forgetSizes(inner);
    }
}

// Measures `content` afresh after its widgets changed in place. A shown widget's layout passes a
// change on to the widget's parent once it has laid the widget out again; a hidden one waits until
// it is shown, so a hidden sheet would be measured as it was.
void forgetSizesIn(QWidget &content)
{
    for (QWidget *widget : content.findChildren<QWidget *>()) {
        if (QLayout *layout = widget->layout()) {
            forgetSizes(layout);
            widget->updateGeometry();
        }
    }
    forgetSizes(content.layout());
}

} // namespace

// The widgets of the sheet that follow the check, built once for the check's shape.
struct CheckSheet::Parts {
    Parts(const LiveCheck &live, QVBoxLayout *column, AppModel &model);

    // Shows `live` in the widgets built for it: its phase, counts, progress, models, share,
    // failures, usage (with the plan's use `today`) and latest answers.
    void fill(const LiveCheck &live, const PlanUsage &today);

    LiveCheck shape; // the check the tree was built for

    TextBlock *phase = nullptr;
    ProgressBar *bar = nullptr;
    TextBlock *count = nullptr;
    PlainLine *time = nullptr;
    QList<ModelChip *> chips;
    TextBlock *share = nullptr;
    TextBlock *named = nullptr;
    TextBlock *comparison = nullptr; // with a last check only
    TextBlock *failures = nullptr;
    TextBlock *thisCheck = nullptr;
    TextBlock *today = nullptr; // on the plan only
    TextBlock *latestTitle = nullptr;
    RoundedPanel *latest = nullptr;
    QList<QUuid> shownLines;
    QHash<QUuid, QWidget *> rows;

private:
    void addTitle(QVBoxLayout *column, const LiveCheck &live);
    void addProgress(QVBoxLayout *column, const LiveCheck &live);
    void addShare(QVBoxLayout *column, const LiveCheck &live);
    void addUsage(QVBoxLayout *column, const LiveCheck &live, AppModel &model);
    void addLatest(QVBoxLayout *column);
    void fillShare(const LiveCheck &live);
    void fillLatest(const LiveCheck &live);
};

QString formatCount(qint64 count)
{
    if (count < 1000)
        return QString::number(count);
    if (count < 1000000)
        return QString::number(qint64(std::round(double(count) / 1000.0))) + u'k';
    return QString::asprintf("%.1fM", double(count) / 1000000.0);
}

QString formatElapsed(double seconds)
{
    // A clock set back gives a negative interval; it reads as no time at all.
    const qint64 s = std::max<qint64>(0, std::llround(seconds));
    return QString::number(s / 60) + u':' + QString::asprintf("%02d", int(s % 60));
}

QString CheckSheet::timeLine(const LiveCheck &live, const QDateTime &now)
{
    const QDateTime end = live.finishedAt.value_or(now);
    QString text = formatElapsed(double(live.startedAt.msecsTo(end)) / 1000.0);
    if (const std::optional<double> left = live.remaining(now))
        text += QStringLiteral(" \u00B7 ~") + formatElapsed(*left) + QStringLiteral(" left");
    return text;
}

CheckSheet::CheckSheet(AppModel &model, CheckSession &checks, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_checks(checks)
    , m_scroll(new QScrollArea(this))
    , m_content(new Column)
    , m_column(new QVBoxLayout(m_content))
    , m_bar(new ButtonBar)
    , m_stop(new QPushButton)
    , m_background(new QPushButton(QStringLiteral("Run in Background")))
    , m_finish(new QPushButton)
{
    setObjectName(QStringLiteral("checkSheetContent"));
    setMinimumSize(sheetWidth, minimumHeight);
    setMaximumWidth(sheetWidth);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    m_column->setContentsMargins(24, 24, 24, 24);
    m_column->setSpacing(22);
    m_scroll->setWidget(m_content);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);

    m_stop->setObjectName(QStringLiteral("stop"));
    m_background->setObjectName(QStringLiteral("runInBackground"));
    m_finish->setObjectName(QStringLiteral("finish"));
    BorderedStyle::apply(m_stop, BorderedDress::destructive);
    m_stop->setToolTip(plainToolTip(QStringLiteral("Stops sending. Answers already back are saved as this check.")));
    SunButtonStyle::apply(m_background);
    SunButtonStyle::apply(m_finish);
    for (QPushButton *button : {m_stop, m_background, m_finish}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumWidth(80);
        button->setFocusPolicy(Qt::StrongFocus);
    }
    Focus::onPress(m_stop, Focus::Press::acts, &QPushButton::clicked, this, [this] { m_model.stopCheck(); });
    Focus::onPress(m_background, Focus::Press::shows, &QPushButton::clicked, this, [this] { m_checks.runInBackground(); });
    Focus::onPress(m_finish, Focus::Press::shows, &QPushButton::clicked, this, &CheckSheet::finish);

    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(24, 14, 24, 14);
    bar->setSpacing(12);
    bar->addWidget(m_stop, 1);
    bar->addWidget(m_background, 1);
    bar->addWidget(m_finish, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_bar);

    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, &CheckSheet::tick);
    m_clock.start();
    connect(&checks, &CheckSession::liveChanged, this, &CheckSheet::refresh);
    connect(&model, &AppModel::planTodayChanged, this, &CheckSheet::refresh);
    refresh();
}

QSize CheckSheet::sizeHint() const
{
    const int content = heightAt(*m_content->layout(), sheetWidth);
    return QSize(sheetWidth, std::max(minimumHeight, std::min(content + m_bar->sizeHint().height(), 760)));
}

void CheckSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The dialog around the sheet takes its default button once it is shown.
    const bool finished = m_checks.live() && m_checks.live()->finishedAt;
    m_background->setDefault(!finished);
    m_finish->setDefault(finished);
    if (!event->spontaneous()) {
        // The sheet opens with the keyboard on the way on that Return takes, never on Stop, which
        // the user reaches only by moving there. Opened from the keyboard, it shows where it is.
        QWidget *sheet = window();
        if (QWidget *opener = sheet->parentWidget();
            opener && opener->window()->testAttribute(Qt::WA_KeyboardFocusChange))
            sheet->setAttribute(Qt::WA_KeyboardFocusChange);
        (finished ? m_finish : m_background)->setFocus(Qt::OtherFocusReason);
    }
    dismissIfEmpty();
}

void CheckSheet::dismissIfEmpty()
{
    if (m_checks.live() || !isVisible())
        return;
    // Nothing to follow: the sheet puts itself away, once the event that showed it is over.
    QTimer::singleShot(0, this, [this] {
        if (!m_checks.live())
            m_checks.runInBackground();
    });
}

void CheckSheet::refresh()
{
    const std::optional<LiveCheck> &live = m_checks.live();
    if (!live) {
        // Nothing to show but the way out, until the sheet has put itself away.
        m_parts.reset();
        clearLayout(m_column);
        m_stop->hide();
        m_finish->hide();
        m_background->show();
        m_background->setDefault(true);
        dismissIfEmpty();
        return;
    }
    if (!m_parts || !sameShape(m_parts->shape, *live))
        build(*live);
    m_parts->fill(*live, m_model.planToday());
    if (!isVisible())
        forgetSizesIn(*m_content);
    updateButtons(*live);
    tick();
}

void CheckSheet::tick()
{
    if (m_parts && m_checks.live())
        m_parts->time->setText(timeLine(*m_checks.live(), Clock::now()));
}

void CheckSheet::finish()
{
    const std::optional<LiveCheck> &live = m_checks.live();
    if (!live)
        return;
    // Putting the sheet away lets the finished check go, so its project is read first.
    const QUuid project = live->projectID;
    m_checks.runInBackground();
    m_model.openProject(project, AppModel::ProjectTab::forecast);
}

void CheckSheet::updateButtons(const LiveCheck &live)
{
    const bool finished = live.finishedAt.has_value();
    // The keyboard on a button that goes with the end of the check waits in the sheet's quiet place.
    const auto showButtons = [this, finished] {
        m_stop->setVisible(!finished);
        m_background->setVisible(!finished);
        m_finish->setVisible(finished);
    };
    if (finished && m_finish->isHidden())
        Focus::keepThrough(m_bar, showButtons);
    else
        showButtons();
    if (live.stopping)
        m_stop->setText(QStringLiteral("Stopping\u2026"));
    else if (live.answers == 0)
        m_stop->setText(QStringLiteral("Stop Check"));
    else
        m_stop->setText(QStringLiteral("Stop, Keep ") + QString::number(live.answers));
    m_stop->setAccessibleName(m_stop->text());
    m_stop->setEnabled(!live.stopping);
    m_finish->setText(live.saved ? QStringLiteral("See the Forecast \u00B7 ") + QString::number(*live.saved)
                                       + QStringLiteral(" answers")
                                 : QStringLiteral("Close"));
    // Return takes the way on: to the background while the check runs, to the forecast after.
    m_background->setDefault(!finished);
    m_finish->setDefault(finished);
}

CheckSheet::Parts::Parts(const LiveCheck &live, QVBoxLayout *column, AppModel &model) : shape(live)
{
    addTitle(column, live);
    addProgress(column, live);
    addShare(column, live);
    addUsage(column, live, model);
    addLatest(column);
    column->addStretch(1);
}

void CheckSheet::Parts::addTitle(QVBoxLayout *column, const LiveCheck &live)
{
    auto *title = new QVBoxLayout;
    title->setSpacing(6);
    phase = block(QString(), labelFont(), Theme::muted, QStringLiteral("phase"), TextFit::elided);
    title->addWidget(phase);
    QFont brandFont = Theme::displayFont(30, 800);
    brandFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    TextBlock *brand = block(live.brand, brandFont, Theme::ink, QStringLiteral("brand"), TextFit::elided);
    brand->setToolTip(plainToolTip(live.brand));
    title->addWidget(brand);
    column->addLayout(title);
}

void CheckSheet::Parts::addProgress(QVBoxLayout *column, const LiveCheck &live)
{
    auto *progress = new RoundedPanel(Theme::card, 16, 16, 10);
    progress->setObjectName(QStringLiteral("progressCard"));
    bar = new ProgressBar;
    progress->stack()->addWidget(bar);
    auto *counts = new QHBoxLayout;
    count = block(QString(), Theme::monoFont(13, true), Theme::ink, QStringLiteral("count"), TextFit::line);
    counts->addWidget(count);
    counts->addStretch(1);
    time = new PlainLine(Theme::monoFont(13), Theme::muted);
    time->setObjectName(QStringLiteral("time"));
    time->setMinimumWidth(QFontMetrics(time->font()).horizontalAdvance(QStringLiteral("00:00 \u00B7 ~00:00 left")));
    counts->addWidget(time);
    progress->stack()->addLayout(counts);
    if (live.models.size() >= 2) {
        auto *models = new QWidget;
        models->setObjectName(QStringLiteral("models"));
        auto *flow = new FlowLayout(6, models);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString &model : live.models) {
            chips.append(new ModelChip(model));
            flow->addWidget(chips.last());
        }
        progress->stack()->addWidget(models);
    }
    column->addWidget(progress);
}

void CheckSheet::Parts::addShare(QVBoxLayout *column, const LiveCheck &live)
{
    auto *shareRow = new QHBoxLayout;
    shareRow->setSpacing(14);
    QFont bigFont = Theme::displayFont(52, 800);
    bigFont.setLetterSpacing(QFont::AbsoluteSpacing, -2);
    share = block(QString(), bigFont, Theme::ink, QStringLiteral("share"), TextFit::line);
    shareRow->addWidget(share, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(3);
    const QFont namedFont = Theme::textFont(TextStyle::callout, QFont::DemiBold);
    // The first line stands on the big number's baseline.
    const qreal bigLine = QFontMetricsF(bigFont).height();
    const qreal topOfFirst = (bigLine - QFontMetricsF(bigFont).height()) / 2 + QFontMetricsF(bigFont).ascent()
        - QFontMetricsF(namedFont).ascent();
    lines->setContentsMargins(0, std::max(0, int(std::lround(topOfFirst))), 0, 0);
    named = block(QString(), namedFont, Theme::ink, QStringLiteral("namedLine"));
    lines->addWidget(named);
    if (live.previous) {
        comparison = block(QString(), Theme::textFont(TextStyle::footnote), Theme::muted, QStringLiteral("comparison"));
        lines->addWidget(comparison);
    }
    failures = block(QString(), Theme::textFont(TextStyle::footnote), Theme::amber, QStringLiteral("failures"));
    lines->addWidget(failures);
    lines->addStretch(1);
    shareRow->addLayout(lines, 1);
    column->addLayout(shareRow);
}

void CheckSheet::Parts::addUsage(QVBoxLayout *column, const LiveCheck &live, AppModel &model)
{
    auto *usage = new RoundedPanel(Theme::card, 16, 16, 10);
    usage->setObjectName(QStringLiteral("usageCard"));
    auto *heading = new QHBoxLayout;
    heading->addWidget(block((live.usesPlan ? QStringLiteral("Using ChatGPT plan") : QStringLiteral("Usage")).toUpper(),
                             labelFont(), Theme::muted, QStringLiteral("usageTitle"), TextFit::line));
    heading->addStretch(1);
    if (live.usesPlan) {
        auto *manage = new LinkButton(QStringLiteral("Manage usage"));
        manage->setObjectName(QStringLiteral("manageUsage"));
        QFont linkFont = Theme::textFont(TextStyle::callout, QFont::DemiBold);
        linkFont.setUnderline(true);
        manage->setFont(linkFont);
        heading->addWidget(manage);
    }
    usage->stack()->addLayout(heading);
    // Why the usage page didn't open: the window's notice is under the sheet.
    auto *problem = block(QString(), Theme::textFont(TextStyle::callout), Theme::amber,
                          QStringLiteral("usageProblem"));
    problem->hide();
    usage->stack()->addWidget(problem);
    if (auto *manage = usage->findChild<QAbstractButton *>(QStringLiteral("manageUsage"))) {
        Focus::onPress(manage, Focus::Press::shows, &QAbstractButton::clicked, manage, [&model, shown = QPointer<TextBlock>(problem)] {
            model.openUsagePage([shown](const QString &sentence) {
                if (!shown)
                    return;
                shown->setText(sentence);
                shown->show();
            });
        });
    }
    thisCheck = usageRow(usage->stack(), QStringLiteral("This check"), QStringLiteral("thisCheck"));
    if (live.usesPlan)
        today = usageRow(usage->stack(), QStringLiteral("Corvane today"), QStringLiteral("today"));
    usage->stack()->addWidget(block(
        live.usesPlan ? QStringLiteral("Each answer is one ChatGPT request on your plan. ChatGPT doesn't tell apps how "
                                       "much of the plan is left; Manage usage shows it, and lets you set a limit for "
                                       "Corvane.")
                      : QStringLiteral("Billed to the API account behind your key, not a ChatGPT plan."),
        Theme::textFont(TextStyle::caption), Theme::muted, QStringLiteral("usageNote")));
    column->addWidget(usage);
}

void CheckSheet::Parts::addLatest(QVBoxLayout *column)
{
    auto *section = new QVBoxLayout;
    section->setSpacing(8);
    latestTitle = block(QStringLiteral("LATEST ANSWERS"), labelFont(), Theme::muted, QStringLiteral("latestTitle"),
                        TextFit::line);
    section->addWidget(latestTitle);
    latest = new RoundedPanel(Theme::card, 16, 0, 0);
    latest->setObjectName(QStringLiteral("latest"));
    latest->stack()->setContentsMargins(14, 4, 14, 4);
    section->addWidget(latest);
    column->addLayout(section);
}

void CheckSheet::Parts::fill(const LiveCheck &live, const PlanUsage &usedToday)
{
    const bool finished = live.finishedAt.has_value();
    const QString shownPhase = finished ? QStringLiteral("Check finished")
        : live.stopping                 ? QStringLiteral("Stopping")
                                        : QStringLiteral("Checking ") + live.assistant;
    phase->setText(shownPhase.toUpper());

    bar->setFraction(live.total > 0 ? std::min(1.0, double(live.done) / double(live.total)) : 0.0);
    count->setText(QString::number(live.done) + QStringLiteral(" of ") + QString::number(live.total)
                   + QStringLiteral(" answers"));
    for (qsizetype i = 0; i < chips.size(); ++i) {
        chips.at(i)->setState(finished || i < live.modelIndex ? ModelChip::State::done
                                  : i == live.modelIndex      ? ModelChip::State::current
                                                              : ModelChip::State::waiting);
    }

    fillShare(live);
    thisCheck->setText(requests(live.answers + live.failed, live.tokens));
    if (today)
        today->setText(requests(usedToday.requests, usedToday.tokens));
    fillLatest(live);
}

void CheckSheet::Parts::fillShare(const LiveCheck &live)
{
    const std::optional<int> shown = live.share();
    share->setText(shown ? QString::number(*shown) + u'%' : QStringLiteral("\u2013"));
    named->setText(live.answers > 0 ? QStringLiteral("named ") + isolated(live.brand) + QStringLiteral(" in ")
                           + QString::number(live.named) + QStringLiteral(" of ") + QString::number(live.answers)
                           + QStringLiteral(" so far")
                                    : QStringLiteral("Waiting for the first answer"));
    if (comparison) {
        if (live.previous && shown) {
            const int d = *shown - *live.previous;
            const QString previous = QString::number(*live.previous) + QStringLiteral("%)");
            comparison->setText(d == 0 ? QStringLiteral("Level with the last check (") + previous
                                       : QString(d > 0 ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC"))
                                    + QString::number(std::abs(d)) + QStringLiteral(" on the last check (") + previous);
        }
        comparison->setVisible(shown.has_value());
    }
    if (live.failed >= 1) {
        failures->setText(QString::number(live.failed) + QStringLiteral(" request")
                          + (live.failed == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" failed"));
    }
    failures->setVisible(live.failed >= 1);
}

void CheckSheet::Parts::fillLatest(const LiveCheck &live)
{
    QList<QUuid> ids;
    for (const LiveCheck::Line &line : live.recent)
        ids.append(line.id);
    latestTitle->setVisible(!ids.isEmpty());
    latest->setVisible(!ids.isEmpty());
    if (ids == shownLines)
        return;
    // A line's row stays while the line does: new answers add theirs and the oldest go; the
    // dividers are laid again between the rows.
    QVBoxLayout *stack = latest->stack();
    while (QLayoutItem *item = stack->takeAt(0)) {
        if (qobject_cast<Divider *>(item->widget()))
            retireWidget(item->widget());
        delete item;
    }
    QHash<QUuid, QWidget *> kept;
    for (const LiveCheck::Line &line : live.recent) {
        QWidget *row = rows.take(line.id);
        if (!row)
            row = answerRow(line);
        if (!kept.isEmpty())
            stack->addWidget(new Divider);
        stack->addWidget(row);
        // The panel's children in the order shown, which is the order assistive tools read them in.
        row->raise();
        kept.insert(line.id, row);
    }
    for (QWidget *row : std::as_const(rows))
        retireWidget(row);
    rows = kept;
    shownLines = ids;
}

CheckSheet::~CheckSheet() = default;

void CheckSheet::build(const LiveCheck &live)
{
    // The keyboard on a link of the old content goes to its like in the new.
    Focus::keepThrough(
        m_content,
        [&] {
            m_parts.reset();
            clearLayout(m_column);
            m_parts = std::make_unique<Parts>(live, m_column, m_model);
        },
        Focus::Kept::alike);
}

} // namespace corvane
