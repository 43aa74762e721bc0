#include "BrandSidebar.h"

#include "app/AppModel.h"
#include "app/Detached.h"
#include "base/Text.h"
#include "ui/report/BriefingView.h"
#include "ui/theme/Condition.h"
#include "ui/theme/AddButtonStyle.h"
#include "ui/theme/CorvaneMark.h"
#include "ui/theme/Focus.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace corvane {

namespace {

constexpr int rowRole = Qt::UserRole + 1;
constexpr int sidePadding = 16;
constexpr int iconFrame = 26;

using Row = BrandSidebar::Row;

QFont titleFont()
{
    return Theme::displayFont(15, 650);
}

// A newspaper: a folded page with a headline block and text lines.
void paintNewspaper(QPainter &p, const QRectF &box, const QColor &colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF page = box.adjusted(1, 3, -1, -3);
    QPainterPath outline;
    outline.addRoundedRect(page, 2.5, 2.5);
    p.setPen(QPen(colour, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const qreal left = page.left() + 3;
    const qreal top = page.top() + 3;
    p.drawRect(QRectF(left, top, 5, 4));
    p.setPen(QPen(colour, 1.2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 2; ++i)
        p.drawLine(QPointF(left + 7, top + 1 + i * 3), QPointF(page.right() - 3, top + 1 + i * 3));
    for (int i = 0; i < 2; ++i)
        p.drawLine(QPointF(left, top + 7 + i * 3), QPointF(page.right() - 3, top + 7 + i * 3));
    p.restore();
}

class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // No width of its own: a long name never widens the sidebar.
        const Row row = index.data(rowRole).value<Row>();
        switch (row.kind) {
        case Row::Kind::briefing:
            return QSize(0, 38);
        case Row::Kind::header:
            return QSize(0, 30);
        case Row::Kind::project:
            return QSize(0, 46);
        }
        return QSize(0, 38);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const Row row = index.data(rowRole).value<Row>();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF cell = QRectF(option.rect).adjusted(8, 1, -8, -1);
        if (row.kind != Row::Kind::header) {
            QPainterPath shape;
            shape.addRoundedRect(cell, 8, 8);
            if (option.state & QStyle::State_Selected)
                p->fillPath(shape, Theme::selection.color());
            else if (option.state & QStyle::State_MouseOver)
                p->fillPath(shape, Theme::inset.color());
            if ((option.state & QStyle::State_HasFocus) && Focus::shown(option.widget)) {
                p->setPen(QPen(Theme::ink.color(), Focus::ringWidth));
                p->setBrush(Qt::NoBrush);
                p->drawRoundedRect(cell.adjusted(1, 1, -1, -1), 7, 7);
            }
        }
        const qreal left = option.rect.left() + sidePadding;
        const qreal right = option.rect.right() - sidePadding;
        const qreal middle = option.rect.center().y() + 0.5;
        switch (row.kind) {
        case Row::Kind::header: {
            QFont font = Theme::textFont(TextStyle::caption, QFont::DemiBold);
            p->setFont(font);
            p->setPen(Theme::muted.color());
            p->drawText(QRectF(left, option.rect.top(), right - left, option.rect.height() - 4),
                        Qt::AlignLeft | Qt::AlignBottom, row.title);
            break;
        }
        case Row::Kind::briefing: {
            paintNewspaper(*p, QRectF(left + (iconFrame - 18) / 2.0, middle - 9, 18, 18), Theme::ink.color());
            qreal textRight = right;
            if (row.badge > 0) {
                const QFont badgeFont = Theme::monoFont(11, true);
                const QFontMetricsF metrics(badgeFont);
                const QString count = QString::number(row.badge);
                const QSizeF size(metrics.horizontalAdvance(count) + 14, metrics.height() + 2);
                const QRectF badge(right - size.width(), middle - size.height() / 2, size.width(), size.height());
                QPainterPath capsule;
                capsule.addRoundedRect(badge, badge.height() / 2, badge.height() / 2);
                p->fillPath(capsule, Theme::sun.color());
                p->setFont(badgeFont);
                p->setPen(Theme::fixedInk.color());
                p->drawText(badge, Qt::AlignCenter, count);
                textRight = badge.left() - 8;
            }
            p->setFont(titleFont());
            p->setPen(Theme::ink.color());
            p->drawText(QRectF(left + iconFrame + 10, option.rect.top(), textRight - left - iconFrame - 10,
                               option.rect.height()),
                        Qt::AlignLeft | Qt::AlignVCenter, row.title);
            break;
        }
        case Row::Kind::project: {
            const QSizeF iconSize = Symbols::size(18);
            const QRectF icon(left + (iconFrame - iconSize.width()) / 2, middle - iconSize.height() / 2,
                              iconSize.width(), iconSize.height());
            const QColor primary = row.symbol == QLatin1String("sun.max.fill") ? Theme::sun.color() : Theme::fog.color();
            const QColor secondary = row.symbol == QLatin1String("cloud") ? Theme::fog.color() : Theme::sun.color();
            Symbols::draw(*p, row.symbol, icon, primary, secondary);

            const qreal textLeft = left + iconFrame + 10;
            const qreal width = std::max<qreal>(0, right - textLeft);
            const QFont title = titleFont();
            const QFont detail = Theme::monoFont(11);
            const QFontMetricsF titleMetrics(title);
            const QFontMetricsF detailMetrics(detail);
            const qreal height = titleMetrics.height() + 1 + detailMetrics.height();
            const qreal top = middle - height / 2;
            // The brand is outside text: drawn as written, left to right within its cell, cut short at
            // its end in reading order.
            QTextOption plain(Qt::AlignLeft | Qt::AlignVCenter);
            plain.setWrapMode(QTextOption::NoWrap);
            p->setFont(title);
            p->setPen(Theme::ink.color());
            p->drawText(QRectF(textLeft, top, width, titleMetrics.height()), elided(row.title, title, width), plain);
            p->setFont(detail);
            p->setPen(Theme::muted.color());
            p->drawText(QRectF(textLeft, top + titleMetrics.height() + 1, width, detailMetrics.height()),
                        elided(row.detail, detail, width), plain);
            break;
        }
        }
        p->restore();
    }
};

// The list: the Menu key opens the current row's context menu, a right click the row's under the
// pointer, without selecting that row: what the window shows stays as it is.
class BrandList : public QListWidget {
public:
    BrandList(BrandSidebar *sidebar, QWidget *parent) : QListWidget(parent), m_sidebar(sidebar) {}

protected:
    // A row's height follows its kind alone, and the sidebar lays the list out again when a row
    // changes kind: a change of a row's data repaints that row, where the list view would lay
    // out and repaint every row.
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) override
    {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::RightButton) {
            event->accept();
            return;
        }
        QListWidget::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::RightButton) {
            event->accept();
            return;
        }
        QListWidget::mouseReleaseEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QListWidgetItem *item = event->reason() == QContextMenuEvent::Keyboard ? currentItem()
                                                                                : itemAt(viewport()->mapFrom(this, event->pos()));
        if (!item)
            return;
        const Row row = item->data(rowRole).value<Row>();
        if (row.kind != Row::Kind::project)
            return;
        const QPoint at = event->reason() == QContextMenuEvent::Keyboard
            ? viewport()->mapToGlobal(visualItemRect(item).bottomLeft())
            : event->globalPos();
        m_sidebar->showMenu(row.id, at);
        event->accept();
    }

private:
    BrandSidebar *m_sidebar;
};

} // namespace

BrandSidebar::BrandSidebar(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("brandSidebar"));
    setMinimumWidth(minimumWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // The top inset: the mark and the name, not scrolling with the list.
    auto *inset = new QHBoxLayout;
    inset->setContentsMargins(16, 8 + 6, 16, 8);
    inset->setSpacing(8);
    inset->addWidget(new CorvaneMark(26, Theme::ink, this), 0, Qt::AlignVCenter);
    QFont nameFont = Theme::displayFont(20, 800);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    inset->addWidget(new TextBlock(QStringLiteral("Corvane"), nameFont, Theme::ink, TextFit::line, this), 0,
                     Qt::AlignVCenter);
    inset->addStretch(1);
    stack->addLayout(inset);

    m_list = new BrandList(this, this);
    m_list->setObjectName(QStringLiteral("brandList"));
    m_list->setItemDelegate(new RowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMouseTracking(true);
    m_list->setUniformItemSizes(false);
    m_list->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_list->setAccessibleName(QStringLiteral("Brands"));
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    stack->addWidget(m_list, 1);

    auto *foot = new QHBoxLayout;
    foot->setContentsMargins(12, 8, 12, 12);
    m_newProject = new QPushButton(QStringLiteral("New Project"), this);
    AddButtonStyle::apply(m_newProject);
    m_newProject->setObjectName(QStringLiteral("newProject"));
    m_newProject->setAutoDefault(false);
    Focus::onPress(m_newProject, Focus::Press::shows, &QPushButton::clicked, this, &BrandSidebar::newProjectRequested);
    // A new brand waits for the stored ones: until they have loaded, nothing can be saved.
    m_newProject->setEnabled(!model.loadingProjects());
    connect(&model, &AppModel::loadingProjectsChanged, m_newProject,
            [this] { m_newProject->setEnabled(!m_model.loadingProjects()); });
    foot->addWidget(m_newProject);
    foot->addStretch(1);
    stack->addLayout(foot);
    // Where the keyboard waits when the list it was on is left with nothing to land on.
    Focus::addQuietPlace(this);

    connect(m_list, &QListWidget::itemSelectionChanged, this, &BrandSidebar::takeSelection);
    connect(&model, &AppModel::sidebarChanged, this, &BrandSidebar::followSelection);
    connect(&model.projectList(), &ProjectList::projectsChanged, this, &BrandSidebar::scheduleRebuild);
    connect(&model.projectList(), &ProjectList::revisionChanged, this, &BrandSidebar::scheduleRebuild);
    connect(&model.reports(), &ReportCache::reportsChanged, this, &BrandSidebar::scheduleRebuild);
    connect(&model.reports(), &ReportCache::briefingChanged, this, &BrandSidebar::scheduleRebuild);
    rebuild();
}

QList<BrandSidebar::Row> BrandSidebar::rows(const ProjectList &projectList, ReportCache &reports)
{
    QList<Row> rows;
    const QList<Project> &projects = projectList.projects();
    if (!projects.isEmpty()) {
        Row briefing{Row::Kind::briefing, QUuid(), QStringLiteral("Briefing"), QString(), QString(), 0};
        // No briefing (yet, or one that does not build), no count: the row stands without a badge.
        if (const auto latest = reports.latestBriefing(); latest.value)
            briefing.badge = BriefingView::worthALook(*latest.value);
        rows.append(briefing);
    }
    rows.append(Row{Row::Kind::header, QUuid(), QStringLiteral("Brands"), QString(), QString(), 0});
    for (const Project &project : projects) {
        Row row{Row::Kind::project, project.id, project.brand, QStringLiteral("No forecast yet"),
                QStringLiteral("cloud"), 0};
        // The report of an earlier revision stands until the new one is built.
        const auto latest = reports.latestReport(project.id, Report::Filter());
        if (latest.value && !latest.value->trend.isEmpty()) {
            const int visibility = latest.value->trend.last().visibility;
            const Condition condition(visibility);
            row.detail = condition.label + QStringLiteral(" \u00B7 ") + QString::number(visibility) + u'%';
            row.symbol = condition.symbol;
        } else if (!latest.value && !latest.current) {
            // Before its first report is built the row says nothing rather than something wrong.
            row.detail.clear();
            row.symbol.clear();
        }
        // A report that does not build shows as no forecast.
        rows.append(row);
    }
    return rows;
}

void BrandSidebar::scheduleRebuild()
{
    // Several signals of one change make one rebuild.
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildScheduled = false;
        rebuild();
    });
}

void BrandSidebar::rebuild()
{
    m_following = true;
    const QList<Row> rows = BrandSidebar::rows(m_model.projectList(), m_model.reports());
    // Rows that stay keep their items, so focus and scrolling stay where they are; a row that
    // reads as it did is left alone, so a change repaints only the rows it changed.
    bool reshaped = m_list->count() != rows.size();
    while (m_list->count() > rows.size())
        delete m_list->takeItem(m_list->count() - 1);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row &row = rows.at(i);
        QListWidgetItem *item = i < m_list->count() ? m_list->item(int(i)) : nullptr;
        if (!item) {
            item = new QListWidgetItem;
            m_list->addItem(item);
        } else {
            const Row shown = item->data(rowRole).value<Row>();
            if (shown == row)
                continue;
            reshaped = reshaped || shown.kind != row.kind;
        }
        item->setData(rowRole, QVariant::fromValue(row));
        // A name past what a tooltip shows is spoken as far as one shows it.
        const QString spoken = text::truncated(row.title, longestToolTip);
        item->setData(Qt::AccessibleTextRole, row.detail.isEmpty() ? spoken : spoken + QStringLiteral(", ") + row.detail);
        item->setToolTip(row.kind == Row::Kind::project ? plainToolTip(row.title) : QString());
        item->setFlags(row.kind == Row::Kind::header ? Qt::NoItemFlags : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    // A row's height follows its kind: the list is laid out again only when one came, went or
    // changed kind.
    if (reshaped)
        m_list->doItemsLayout();
    // With the last brand gone the list holds nothing the keyboard can land on.
    if (std::all_of(rows.cbegin(), rows.cend(), [](const Row &r) { return r.kind == Row::Kind::header; })
        && window()->focusWidget() == m_list)
        Focus::rest(m_list);
    m_following = false;
    followSelection();
}

void BrandSidebar::followSelection()
{
    m_following = true;
    const auto &selected = m_model.sidebar();
    QListWidgetItem *match = nullptr;
    for (int i = 0; i < m_list->count() && selected; ++i) {
        const Row row = m_list->item(i)->data(rowRole).value<Row>();
        if ((row.kind == Row::Kind::briefing && selected->kind == AppModel::SidebarItem::Kind::briefing)
            || (row.kind == Row::Kind::project && selected->kind == AppModel::SidebarItem::Kind::project
                && row.id == selected->id)) {
            match = m_list->item(i);
            break;
        }
    }
    if (match) {
        m_list->setCurrentItem(match);
        match->setSelected(true);
    } else {
        m_list->clearSelection();
    }
    m_following = false;
}

void BrandSidebar::takeSelection()
{
    if (m_following)
        return;
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    const std::optional<Row> row =
        selected.isEmpty() ? std::nullopt : std::optional(selected.first()->data(rowRole).value<Row>());
    if (row && row->kind == Row::Kind::briefing)
        m_model.setSidebar(AppModel::SidebarItem::briefing());
    else if (row && row->kind == Row::Kind::project)
        m_model.setSidebar(AppModel::SidebarItem::project(row->id));
    else
        // A click on blank space (or a Ctrl+click on the row) clears the list's selection while the
        // window still shows what it showed: the highlight stays on that.
        followSelection();
}

void BrandSidebar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::background.color());
    p.fillRect(QRect(width() - 1, 0, 1, height()), Theme::line.color());
}

QMenu *BrandSidebar::showMenu(const QUuid &project, const QPoint &globalPos)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("brandMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Edit\u2026"), this, [this, project] { Q_EMIT editRequested(project); });
    // No confirmation: the row goes at once.
    menu->addAction(QStringLiteral("Delete"), this, [this, project] { startForUser(m_model, m_model.deleteProject(project)); });
    menu->popup(globalPos);
    return menu;
}

} // namespace corvane
