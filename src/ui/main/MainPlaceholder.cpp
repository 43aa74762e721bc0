/*
 * Paints a centred stack: the mark, the app name, a line naming the current selection and, when
 * the model has one, its notice. Nothing is cached, so each paint recomputes sizes and text from
 * the model. The constructor connects every model or store signal that can change the selection
 * line or the notice to a repaint. Palette changes also repaint, because theme colours are read
 * while painting.
 */
#include "MainPlaceholder.h"

#include "analysis/Bidi.h"
#include "app/AppModel.h"
#include "model/Store.h"
#include "ui/theme/CorvaneMark.h"
#include "ui/theme/Theme.h"

#include <QEvent>
#include <QPainter>

namespace corvane {

namespace {
constexpr qreal markSize = 72;
constexpr qreal textWidth = 520;
} // namespace

MainPlaceholder::MainPlaceholder(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setAutoFillBackground(false);
    // One lambda serves all four connections; each only schedules a repaint, because paintEvent
    // reads the model afresh.
    const auto repaint = [this] { update(); };
    connect(&model, &AppModel::sidebarChanged, this, repaint);
    connect(&model, &AppModel::tabChanged, this, repaint);
    connect(&model, &AppModel::noticeChanged, this, repaint);
    connect(&model.store(), &Store::revisionChanged, this, repaint);
}

QString MainPlaceholder::selectionLine() const
{
    if (m_model.store().projects().isEmpty())
        return QStringLiteral("No brands yet.");
    const auto sidebar = m_model.sidebar();
    // No selection, the briefing item, or (below) an id the store no longer holds all fall back to
    // "Briefing".
    if (!sidebar || sidebar->kind == AppModel::SidebarItem::Kind::briefing)
        return QStringLiteral("Briefing");
    const auto project = m_model.store().project(sidebar->id);
    if (!project)
        return QStringLiteral("Briefing");
    return isolated(project->name) + QStringLiteral(" \u00B7 ") + AppModel::rawValue(m_model.tab());
}

void MainPlaceholder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Theme::background.color());

    const QFont title = Theme::displayFont(28, 700);
    const QFont body = Theme::textFont(TextStyle::body);
    const QFontMetricsF titleMetrics(title);
    const QFontMetricsF bodyMetrics(body);
    // The text column is at most 520 wide and keeps 24 pixels on each side: in a 400-wide widget
    // it is 352.
    const qreal width = std::min<qreal>(textWidth, this->width() - 48);
    const QString notice = m_model.notice().value_or(QString());
    // The notice is measured word-wrapped at the column width inside a 10000-pixel-tall box, so
    // the box never limits its wrapped height.
    const QRectF noticeBounds = notice.isEmpty()
        ? QRectF()
        : bodyMetrics.boundingRect(QRectF(0, 0, width, 10000), Qt::AlignHCenter | Qt::TextWordWrap, notice);
    const qreal gap = 16;
    // The total stack height is used for centring: mark 72, gap 16, one title line, 6, one body
    // line, and, with a notice only, another gap plus its wrapped height. y starts at half of what
    // is left.
    const qreal height = markSize + gap + titleMetrics.height() + 6 + bodyMetrics.height()
        + (notice.isEmpty() ? 0 : gap + noticeBounds.height());
    qreal y = (this->height() - height) / 2;

    CorvaneMark::paint(painter, QPointF((this->width() - markSize) / 2, y), markSize, Theme::ink.color());
    y += markSize + gap;

    const QRectF column((this->width() - width) / 2, y, width, titleMetrics.height());
    painter.setFont(title);
    painter.setPen(Theme::ink.color());
    painter.drawText(column, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Corvane"));
    y += titleMetrics.height() + 6;

    painter.setFont(body);
    painter.setPen(Theme::muted.color());
    painter.drawText(QRectF(column.left(), y, width, bodyMetrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                     selectionLine());
    // This gap is added even without a notice; nothing is drawn after it then.
    y += bodyMetrics.height() + gap;

    if (!notice.isEmpty()) {
        painter.setPen(Theme::amber.color());
        painter.drawText(QRectF(column.left(), y, width, noticeBounds.height()),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, notice);
    }
}

void MainPlaceholder::changeEvent(QEvent *event)
{
    // Colours come from the theme at paint time, so a palette change only needs a repaint.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace corvane
