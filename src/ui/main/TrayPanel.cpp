#include "TrayPanel.h"

#include "app/AppModel.h"
#include "app/Detached.h"
#include "base/Text.h"
#include "ui/theme/BorderedStyle.h"
#include "ui/theme/ClearLayout.h"
#include "ui/theme/Condition.h"
#include "ui/theme/ConditionIcon.h"
#include "ui/theme/Focus.h"
#include "ui/theme/ProgressRing.h"
#include "ui/theme/Sparkline.h"
#include "ui/theme/SunButtonStyle.h"
#include "ui/theme/SymbolViews.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/TextButton.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int padding = 16;

// The quit button's "power" pictogram, 18 points square, drawn sharp on screens at twice the size.
QIcon powerIcon()
{
    const QColor ink = Theme::ink.color();
    return QIcon(Symbols::pixmap(QStringLiteral("power"), Symbols::pointSize(18), ink, ink, 2));
}

// One brand: its condition, name, label, trend, visibility and change; the whole row is a button.
class TrayPanelRow : public QAbstractButton {
public:
    TrayPanelRow(const Project &project, ReportCache &reports, QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("row"));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setProperty("project", project.id);
        // Its figures change with every check: built anew, it is known by its brand.
        Focus::setKey(this, project.id.toString());

        // A report that cannot be built shows as a brand without a forecast; one being built, as
        // the one before it.
        const Report report = reports.latestReport(project.id, Report::Filter()).value.value_or(Report());
        std::optional<int> latest;
        std::optional<int> change;
        QList<int> values;
        if (!report.trend.isEmpty()) {
            latest = report.trend.last().visibility;
            if (report.trend.size() >= 2)
                change = *latest - report.trend.at(report.trend.size() - 2).visibility;
            for (qsizetype i = std::max<qsizetype>(0, report.trend.size() - 8); i < report.trend.size(); ++i)
                values.append(report.trend.at(i).visibility);
        }
        m_drop = TrayPanel::isDrop(change);
        setProperty("drop", m_drop);

        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 10, 10, 10);
        row->setSpacing(10);

        auto *condition = new QWidget(this);
        condition->setFixedWidth(26);
        auto *centre = new QHBoxLayout(condition);
        centre->setContentsMargins(0, 0, 0, 0);
        QWidget *icon = latest ? static_cast<QWidget *>(new ConditionIcon(Condition(*latest), 20, Theme::fog, condition))
                               : new SymbolIcon(QStringLiteral("cloud"), 15, Theme::fog, Theme::fog, condition);
        icon->setObjectName(QStringLiteral("condition"));
        icon->setProperty("symbol", latest ? Condition(*latest).symbol : QStringLiteral("cloud"));
        centre->addWidget(icon, 0, Qt::AlignCenter);
        row->addWidget(condition);

        auto *names = new QVBoxLayout;
        names->setSpacing(1);
        auto *brand = new TextBlock(project.brand, Theme::displayFont(15, 650), Theme::ink, TextFit::elided, this);
        brand->setObjectName(QStringLiteral("brand"));
        m_brand = brand;
        brand->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        brand->setMinimumWidth(40);
        names->addWidget(brand);
        const QString labelText = latest ? Condition(*latest).label : QStringLiteral("No forecast yet");
        auto *label = new TextBlock(labelText, Theme::monoFont(11), m_drop ? Theme::amber : Theme::muted, TextFit::elided, this);
        label->setObjectName(QStringLiteral("label"));
        names->addWidget(label);
        row->addLayout(names, 1);

        if (values.size() >= 2) {
            auto *sparkline = new Sparkline(values, Theme::ink, m_drop ? Theme::amber : Theme::sun, this);
            sparkline->setObjectName(QStringLiteral("sparkline"));
            sparkline->setFixedSize(64, 22);
            row->addWidget(sparkline);
        }

        const QString visibilityText = latest ? QString::number(*latest) + u'%' : QStringLiteral("\u2013");
        auto *visibility = new TextBlock(visibilityText, Theme::displayFont(19, 700), Theme::ink, TextFit::line, this);
        visibility->setObjectName(QStringLiteral("visibility"));
        visibility->setAlignment(Qt::AlignRight);
        visibility->setFixedWidth(52);
        row->addWidget(visibility);

        auto *changeBlock = new TextBlock(TrayPanel::changeText(change), Theme::monoFont(11, m_drop),
                                          m_drop ? Theme::amber : Theme::muted, TextFit::line, this);
        changeBlock->setObjectName(QStringLiteral("change"));
        changeBlock->setAlignment(Qt::AlignRight);
        changeBlock->setFixedWidth(40);
        row->addWidget(changeBlock);

        // The row is one button: its parts neither take clicks nor speak for themselves.
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A name past what a tooltip shows is spoken as far as one shows it.
        setAccessibleName(text::truncated(project.brand, longestToolTip) + QStringLiteral(", ") + labelText
                          + QStringLiteral(", ") + visibilityText);
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    bool event(QEvent *event) override
    {
        // The parts take no pointer, so the row answers for the name: over it, the whole name.
        if (event->type() == QEvent::ToolTip) {
            const auto *help = static_cast<QHelpEvent *>(event);
            if (m_brand->geometry().contains(help->pos()))
                QToolTip::showText(help->globalPos(), plainToolTip(m_brand->text()), this, m_brand->geometry());
            else
                QToolTip::hideText();
            return true;
        }
        return QAbstractButton::event(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        QPainterPath shape;
        shape.addRoundedRect(box, 12, 12);
        p.setOpacity(isDown() ? 0.8 : 1.0);
        p.fillPath(shape, m_drop ? Theme::sun.color(0.14) : Theme::card.color());
        if (m_drop) {
            p.setPen(QPen(Theme::sun.color(), 1.5));
            p.drawPath(shape);
        }
        if (hasFocus())
            paintFocusRing(p, box.adjusted(1.5, 1.5, -1.5, -1.5), 10.5);
    }
    void focusInEvent(QFocusEvent *event) override
    {
        // A row reached with the keyboard is scrolled into sight, from wherever the focus came.
        for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(up)) {
                area->ensureWidgetVisible(this, 0, 0);
                break;
            }
        }
        QAbstractButton::focusInEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

private:
    bool m_drop = false;
    TextBlock *m_brand = nullptr;
};

// The brand rows' place: as tall as the panel gives it, showing its rows on the panel's own
// background and scrolling them when they need more.
class RowsArea : public QScrollArea {
public:
    explicit RowsArea(QWidget *parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("rowsArea"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFocusPolicy(Qt::NoFocus);
        viewport()->setAutoFillBackground(false);
        // Its height is set from its rows at the panel's width: the panel's height follows widths.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    int heightForWidth(int) const override { return maximumHeight(); }
    // Room between the rows and the scroll bar while there is one.
    void keepClearOfScrollBar(bool clear) { setViewportMargins(0, 0, clear ? 6 : 0, 0); }
    // All the rows need at `width`.
    int neededHeight(int width) const
    {
        const QWidget *rows = widget();
        if (!rows)
            return 0;
        return rows->hasHeightForWidth() ? rows->heightForWidth(width) : rows->sizeHint().height();
    }
};

// A button of the running check's line: small and bordered, so it reads as a button beside the
// line's muted text.
QPushButton *smallButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::StrongFocus);
    BorderedStyle::apply(button, BorderedDress::small);
    return button;
}

// The check of all brands, started and not awaited by the panel. The panel and the model may be
// gone by the time it ends; then it touches neither.
QCoro::Task<> runCheckAll(QPointer<TrayPanel> panel, QPointer<AppModel> model)
{
    co_await model->checkAllBrands();
    if (panel && model)
        panel->refresh();
}

} // namespace

TrayPanel::TrayPanel(AppModel &model, QWidget *parent) : QWidget(parent), m_model(&model)
{
    setObjectName(QStringLiteral("trayPanel"));
    setAutoFillBackground(true);
    setFixedWidth(panelWidth);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(padding, padding, padding, padding);
    m_layout->setSpacing(12);

    m_header = new QWidget(this);
    m_rowsArea = new RowsArea(this);
    m_featured = new QWidget(this);
    m_featured->hide();

    m_layout->addWidget(m_header);
    m_layout->addWidget(m_rowsArea);
    m_layout->addWidget(m_featured);
    m_layout->addWidget(newProgress());
    m_layout->addWidget(newCommands());

    followModel(model);
    rebuild();
}

QWidget *TrayPanel::newProgress()
{
    m_progress = new QWidget(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    auto *progress = new QHBoxLayout(m_progress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(8);
    m_ring = new ProgressRing(RingStyle::check(16), m_progress);
    progress->addWidget(m_ring);
    m_running = new TextBlock(QString(), Theme::textFont(TextStyle::callout), Theme::muted, TextFit::elided, m_progress);
    m_running->setObjectName(QStringLiteral("running"));
    m_running->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_running->setMinimumWidth(40);
    progress->addWidget(m_running, 1);
    progress->addSpacing(4);
    QPushButton *details = m_details = smallButton(QStringLiteral("Details"), QStringLiteral("details"), m_progress);
    Focus::onPress(details, Focus::Press::shows, &QPushButton::clicked, this, [this] {
        if (!m_model)
            return;
        m_model->checks().setShowCheck(true);
        Q_EMIT openRequested();
    });
    progress->addWidget(details);
    m_stop = smallButton(QStringLiteral("Stop"), QStringLiteral("stop"), m_progress);
    Focus::onPress(m_stop, Focus::Press::acts, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->stopCheck();
    });
    progress->addWidget(m_stop);
    return m_progress;
}

QWidget *TrayPanel::newCommands()
{
    auto *controls = new QWidget(this);
    auto *row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_checkAll = new QPushButton(QStringLiteral("Check all now"), controls);
    m_checkAll->setObjectName(QStringLiteral("checkAll"));
    m_checkAll->setAutoDefault(false);
    SunButtonStyle::apply(m_checkAll);
    Focus::onPress(m_checkAll, Focus::Press::acts, &QPushButton::clicked, this, &TrayPanel::checkAllNow);
    row->addWidget(m_checkAll);
    auto *open = m_open = new QPushButton(QStringLiteral("Open Corvane"), controls);
    open->setObjectName(QStringLiteral("open"));
    open->setAutoDefault(false);
    BorderedStyle::apply(open, BorderedDress::large);
    Focus::onPress(open, Focus::Press::shows, &QPushButton::clicked, this, [this] {
        if (!m_model)
            return;
        m_model->setSidebar(AppModel::SidebarItem::briefing());
        Q_EMIT openRequested();
    });
    row->addWidget(open);
    row->addStretch(1);
    auto *quit = m_quit = new QToolButton(controls);
    quit->setObjectName(QStringLiteral("quit"));
    quit->setAutoRaise(true);
    quit->setFocusPolicy(Qt::StrongFocus);
    quit->setIcon(powerIcon());
    quit->setIconSize(QSize(18, 18));
    quit->setAccessibleName(QStringLiteral("Quit"));
    quit->setToolTip(QStringLiteral("Quit"));
    Focus::onPress(quit, Focus::Press::acts, &QToolButton::clicked, this, &TrayPanel::quitRequested);
    row->addWidget(quit);
    return controls;
}

void TrayPanel::followModel(AppModel &model)
{
    connect(&model.projectList(), &ProjectList::revisionChanged, this, &TrayPanel::refresh);
    connect(&model.projectList(), &ProjectList::projectsChanged, this, &TrayPanel::refresh);
    connect(&model, &AppModel::loadingProjectsChanged, this, &TrayPanel::refresh);
    connect(&model.reports(), &ReportCache::reportsChanged, this, &TrayPanel::refresh);
    connect(&model.reports(), &ReportCache::briefingChanged, this, &TrayPanel::refresh);
    connect(&model.checks(), &CheckSession::runningChanged, this, &TrayPanel::updateRunning);
    connect(&model.checks(), &CheckSession::checkProgressChanged, this, &TrayPanel::updateRunning);
    connect(&model.checks(), &CheckSession::liveChanged, this, &TrayPanel::updateRunning);
    connect(&model, &AppModel::openAIKeyChanged, this, &TrayPanel::updateRunning);
    connect(&model.chatGPTConnection(), &ChatGPTConnection::accountChanged, this, &TrayPanel::updateRunning);
}

std::optional<Change> TrayPanel::featuredChange(const Briefing &briefing)
{
    for (const Change &change : briefing.changes) {
        switch (change.kind) {
        case Change::Kind::foggier:
        case Change::Kind::newName:
            return change;
        case Change::Kind::moved:
            if (change.to.value_or(0) < change.from.value_or(0))
                return change;
            break;
        case Change::Kind::clearer:
            break;
        }
    }
    return std::nullopt;
}

QString TrayPanel::changeText(std::optional<int> change)
{
    if (!change)
        return {};
    if (*change == 0)
        return QStringLiteral("\u2013");
    return (*change > 0 ? QStringLiteral("\u25B2 ") : QStringLiteral("\u25BC ")) + QString::number(std::abs(*change));
}

int TrayPanel::heightForWidth(int) const
{
    // Without a wrapping text in it, the layout has no height for a width: its size hint is it.
    const int height = m_layout->totalHeightForWidth(panelWidth);
    return height >= 0 ? height : m_layout->totalSizeHint().height();
}

QSize TrayPanel::sizeHint() const
{
    return {panelWidth, heightForWidth(panelWidth)};
}

void TrayPanel::refresh()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        rebuild();
    });
}

void TrayPanel::rebuild()
{
    if (!m_model)
        return;
    const QList<Project> &brands = m_model->projectList().projects();
    // Without a briefing the panel shows no check time and no featured change.
    const Briefing briefing = m_model->reports().latestBriefing().value.value_or(Briefing());

    replace(m_header, newHeader(briefing));
    // The rows are new, the place they scroll in is not: it stays where the user scrolled it.
    const int scrolled = m_rowsArea->verticalScrollBar()->value();
    // The row with the keyboard hands it to the new row of its brand.
    Focus::keepThrough(
        m_rowsArea,
        [&] {
            retireWidget(m_rowsArea->takeWidget());
            m_rowsArea->setWidget(newRows(brands));
            m_rowsArea->widget()->setAutoFillBackground(false);
        },
        Focus::Kept::alike);
    replace(m_featured, newFeatured(briefing));
    updateRunning();
    m_rowsArea->verticalScrollBar()->setValue(scrolled);
}

void TrayPanel::replace(QWidget *&slot, QWidget *next)
{
    // The focus the old part held goes to its like in the part that takes its place; a part whose
    // own click led here outlives it.
    Focus::keepThrough(
        slot,
        [&] {
            delete m_layout->replaceWidget(slot, next);
            // A child added to a shown panel would show only on a later turn of the event loop,
            // after the rows were fitted to the room without it; shown now, it counts in the fitting.
            if (!next->testAttribute(Qt::WA_WState_ExplicitShowHide))
                next->show();
            retireWidget(slot);
            slot = next;
        },
        Focus::Kept::alike);
}

QWidget *TrayPanel::newHeader(const Briefing &briefing)
{
    auto *holder = new QWidget(this);
    auto *header = new QHBoxLayout(holder);
    header->setContentsMargins(0, 0, 0, 0);
    QFont titleFont = Theme::displayFont(19, 800);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    auto *title = new TextBlock(QStringLiteral("Today's forecast"), titleFont, Theme::ink, TextFit::line, holder);
    title->setObjectName(QStringLiteral("header"));
    header->addWidget(title, 0, Qt::AlignBottom);
    header->addStretch(1);
    if (briefing.lastCheck) {
        const QDateTime local = briefing.lastCheck->toTimeZone(m_model->timeZone());
        // The locale's short time, hour and minutes only.
        QString format = QLocale().timeFormat(QLocale::ShortFormat);
        format.remove(QRegularExpression(QStringLiteral("[:.]?s+")));
        auto *checked = new TextBlock(QStringLiteral("checked ") + QLocale().toString(local.time(), format),
                                      Theme::monoFont(11), Theme::muted, TextFit::line, holder);
        checked->setObjectName(QStringLiteral("checked"));
        // On the title's baseline.
        const int drop = QFontMetrics(titleFont).descent() - QFontMetrics(Theme::monoFont(11)).descent();
        checked->setContentsMargins(0, 0, 0, std::max(0, drop));
        header->addWidget(checked, 0, Qt::AlignBottom);
    }
    return holder;
}

QWidget *TrayPanel::newRows(const QList<Project> &brands)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("rows"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (m_model->loadingProjects()) {
        // The brands are not known yet: the window's word for it, not that there are none.
        auto *loading = new TextBlock(QStringLiteral("Loading\u2026"), Theme::textFont(TextStyle::callout),
                                      Theme::muted, TextFit::wrapped, body);
        loading->setObjectName(QStringLiteral("loading"));
        column->addWidget(loading);
    } else if (brands.isEmpty()) {
        auto *empty = new TextBlock(QStringLiteral("No brands yet. Open Corvane to start a forecast."),
                                    Theme::textFont(TextStyle::callout), Theme::muted, TextFit::wrapped, body);
        empty->setObjectName(QStringLiteral("empty"));
        column->addWidget(empty);
    }
    for (const Project &project : brands) {
        auto *row = new TrayPanelRow(project, m_model->reports(), body);
        const QUuid id = project.id;
        Focus::onPress(row, Focus::Press::shows, &QAbstractButton::clicked, this, [this, id] { openBrand(id); });
        column->addWidget(row);
    }
    column->addStretch(1);
    return body;
}

QWidget *TrayPanel::newFeatured(const Briefing &briefing)
{
    const std::optional<Change> change = featuredChange(briefing);
    if (!change) {
        auto *none = new QWidget(this);
        none->hide();
        return none;
    }
    auto *featured = new TextButton(change->title + QStringLiteral(". ") + change->detail,
                                    Theme::textFont(TextStyle::callout), Theme::ink, this);
    featured->setObjectName(QStringLiteral("featured"));
    const Change chosen = *change;
    Focus::onPress(featured, Focus::Press::shows, &QAbstractButton::clicked, this, [this, chosen] {
        if (!m_model)
            return;
        m_model->openAnswers(chosen.projectID, chosen.promptID, chosen.host);
        Q_EMIT openRequested();
    });
    return featured;
}

QList<QWidget *> TrayPanel::focusOrder() const
{
    QList<QWidget *> order;
    if (QWidget *rows = m_rowsArea->widget())
        for (QWidget *row : rows->findChildren<QWidget *>(QStringLiteral("row"), Qt::FindDirectChildrenOnly))
            order.append(row);
    order << m_featured << m_details << m_stop << m_checkAll << m_open << m_quit;
    order.removeIf([this](const QWidget *w) {
        return !(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(this) || !w->isEnabled();
    });
    return order;
}

bool TrayPanel::focusNextPrevChild(bool next)
{
    // The rows are made afresh with every change and join the window's focus chain at its end,
    // after the commands made once; Tab goes by the panel's own order instead.
    const QList<QWidget *> order = focusOrder();
    if (order.isEmpty())
        return QWidget::focusNextPrevChild(next);
    const qsizetype at = order.indexOf(focusWidget());
    const qsizetype to = at < 0 ? (next ? 0 : order.size() - 1) : (at + (next ? 1 : order.size() - 1)) % order.size();
    order.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void TrayPanel::setRoom(int height)
{
    if (height == m_room)
        return;
    m_room = std::max(0, height);
    updateRunning();
}

void TrayPanel::fitRows()
{
    auto *area = static_cast<RowsArea *>(m_rowsArea);
    const int width = panelWidth - 2 * padding;
    const int needed = area->neededHeight(width);
    area->keepClearOfScrollBar(false);
    area->setFixedHeight(needed);
    if (m_room <= 0)
        return;
    const int over = heightForWidth(panelWidth) - m_room;
    if (over <= 0)
        return;
    area->keepClearOfScrollBar(true);
    // However small the room, one row stays in sight.
    int oneRow = needed;
    if (QWidget *rows = area->widget())
        if (QWidget *first = rows->findChild<QWidget *>(QStringLiteral("row"), Qt::FindDirectChildrenOnly))
            oneRow = std::min(needed, first->sizeHint().height());
    area->setFixedHeight(std::max(oneRow, needed - over));
}

void TrayPanel::updateRunning()
{
    if (!m_model)
        return;
    const std::optional<QString> &running = m_model->checks().running();
    Focus::keepThrough(m_progress, [&] { m_progress->setVisible(running.has_value()); });
    static_cast<ProgressRing *>(m_ring)->setProgress(m_model->checks().checkProgress());
    m_running = retext(m_running, running.value_or(QString()));
    const std::optional<LiveCheck> &live = m_model->checks().live();
    m_stop->setEnabled(!(live && live->stopping));

    const bool billable = m_model->billingPath().has_value();
    m_checkAll->setEnabled(!running && !m_model->projectList().projects().isEmpty() && billable);
    m_checkAll->setToolTip(plainToolTip(billable ? QStringLiteral("Ask ChatGPT every prompt for every brand.")
                                                 : QStringLiteral("Continue with ChatGPT in Settings first.")));
    fitRows();
    updateGeometry();
    if (isWindow())
        resize(sizeHint());
}

void TrayPanel::changeEvent(QEvent *event)
{
    // The quit pictogram is drawn in ink of the appearance it was made in.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        m_quit->setIcon(powerIcon());
    QWidget::changeEvent(event);
}

void TrayPanel::checkAllNow()
{
    if (!m_model || !m_checkAll->isEnabled())
        return;
    startForUser(*m_model, runCheckAll(this, m_model));
}

void TrayPanel::openBrand(const QUuid &project)
{
    if (!m_model)
        return;
    m_model->openProject(project, AppModel::ProjectTab::forecast);
    Q_EMIT openRequested();
}

} // namespace corvane
