/*
 * Builds the forecast content for a snapshot and family, and turns clicks, keys and accessibility
 * actions on it into link signals. The content's parts are made transparent to the mouse, so the
 * view alone takes the mouse events and asks linkAt where a press and release land; keyboardLink
 * picks the link for Return or Space. An accessibility factory, installed once, gives the view and
 * its linked parts interfaces that ask linkOf on each query. The free functions format a brand's
 * figures and build the clipped, flowing text runs the views use.
 */
#include "ui/glance/ForecastWidgetView.h"

#include "base/Text.h"
#include "ui/glance/EmptyForecast.h"
#include "ui/glance/LargeForecast.h"
#include "ui/glance/MediumForecast.h"
#include "ui/glance/SmallForecast.h"
#include "ui/theme/TextBlock.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cstdlib>

namespace corvane {

QString familyName(WidgetFamily family)
{
    // The large case breaks out to the shared return, so every path returns a name.
    switch (family) {
    case WidgetFamily::small: return QStringLiteral("small");
    case WidgetFamily::medium: return QStringLiteral("medium");
    case WidgetFamily::large: break;
    }
    return QStringLiteral("large");
}

std::optional<WidgetFamily> parseFamily(const QString &name)
{
    // Compares against each family's own name, so it stays in step with familyName; case matters,
    // so "Small" gives none.
    for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large}) {
        if (name == familyName(family))
            return family;
    }
    return std::nullopt;
}

QString visibilityText(const WidgetSnapshot::Brand &brand)
{
    return brand.visibility ? QString::number(*brand.visibility) + QLatin1Char('%') : QStringLiteral("\u2013");
}

QString conditionLabel(const WidgetSnapshot::Brand &brand)
{
    return brand.visibility ? Condition(*brand.visibility).label : QStringLiteral("No forecast yet");
}

Condition iconCondition(const WidgetSnapshot::Brand &brand)
{
    // Without a visibility the condition is built from 0.
    return Condition(brand.visibility.value_or(0));
}

bool isFalling(const WidgetSnapshot::Brand &brand)
{
    // Only a change of -10 or below counts; -9 does not, and no change counts as not falling.
    return brand.change && *brand.change < -9;
}

QString changeText(int change)
{
    if (change == 0)
        return QStringLiteral("No change");
    // The magnitude as a wide number: the smallest int has no positive counterpart.
    return (change > 0 ? QStringLiteral("\u25B2 ") : QStringLiteral("\u25BC ")) + QString::number(std::llabs(qint64(change)))
        + QStringLiteral(" on last check");
}

QUrl brandLink(const QUuid &id)
{
    return QUrl(QStringLiteral("corvane://brand/") + text::formatUuid(id));
}

QString linkName(const WidgetSnapshot::Brand &brand)
{
    return brand.brand + QStringLiteral(", ") + visibilityText(brand) + QStringLiteral(", ") + conditionLabel(brand);
}

namespace {
// The cut made before any text is measured.
constexpr qsizetype longestShown = 2000;

QString shortened(const QString &text)
{
    if (text.size() <= longestShown)
        return text;
    qsizetype cut = longestShown;
    // A cut between the two halves of a surrogate pair would leave half a character; if the 2000th
    // unit is a high surrogate, 1999 are kept.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

// A line break would start a line of its own; the views show one flowing text.
QString flowing(QString text)
{
    // Each break or tab becomes one space, so the length is unchanged.
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\t')
            c = u' ';
    }
    return text;
}

// The isolates that keep a name's direction only order the drawing; a screen reader would read
// them out as characters.
QString withoutIsolates(QString text)
{
    // Both marks are removed wherever they stand, not only at the ends.
    text.remove(QChar(0x2068));
    text.remove(QChar(0x2069));
    return text;
}

ForecastWidgetView *viewOf(QWidget *part)
{
    // Walks up from the part itself, so the view passed in is its own view.
    for (QWidget *w = part; w; w = w->parentWidget()) {
        if (auto *view = qobject_cast<ForecastWidgetView *>(w))
            return view;
    }
    return nullptr;
}

// A part that may be a link: its name without the isolates and, when it links, a press that opens
// it. Whether it links is asked each time, as the interface may be made before the part is in its
// view.
class LinkAccessible : public QAccessibleWidget {
public:
    explicit LinkAccessible(QWidget *part) : QAccessibleWidget(part) {}

    // A part shows as a link only while linkOf gives it one; otherwise it keeps the widget's own
    // role.
    QAccessible::Role role() const override { return link() ? QAccessible::Link : QAccessibleWidget::role(); }

    QString text(QAccessible::Text kind) const override { return withoutIsolates(QAccessibleWidget::text(kind)); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // The linked state is set on each query from the same lookup as role and actions.
        state.linked = link().has_value();
        return state;
    }

    QStringList actionNames() const override
    {
        // The press action comes first among the actions, ahead of the widget's own.
        return link() ? QStringList{pressAction()} + QAccessibleWidget::actionNames()
                      : QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // The view is found again here; a link was found only through a view, so the emit has one.
        if (const std::optional<QUrl> url = link())
            emit viewOf(widget())->linkActivated(*url);
    }

private:
    std::optional<QUrl> link() const
    {
        const ForecastWidgetView *view = viewOf(widget());
        return view ? view->linkOf(widget()) : std::nullopt;
    }
};

QAccessibleInterface *viewAccessible(const QString &className, QObject *object)
{
    // Answers for the view class alone; other classes get null, which leaves them to other
    // factories.
    if (className == QLatin1String(ForecastWidgetView::staticMetaObject.className()))
        return linkAccessible(static_cast<QWidget *>(object));
    return nullptr;
}
} // namespace

QAccessibleInterface *linkAccessible(QWidget *part)
{
    return new LinkAccessible(part);
}

TextBlock *makeGlanceText(const QString &text, const QFont &font, DynamicColor colour, int lines, qreal opacity)
{
    // Shortened before flowing, so the break scan runs over at most 2000 characters; one line
    // elides, any other count wraps.
    auto *block = new TextBlock(flowing(shortened(text)), font, colour, lines == 1 ? TextFit::elided : TextFit::wrapped);
    // A negative count becomes 0, as many lines as the height holds.
    block->setMaximumLines(std::max(0, lines));
    block->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    block->setOpacity(opacity);
    block->setWordsMayBreak(true);
    // Clicks pass through the text to the view below, which decides the links.
    block->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The accessible name is cleaned of the isolates, as LinkAccessible does for text.
    block->setAccessibleName(withoutIsolates(block->accessibleName()));
    if (lines == 1)
        block->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return block;
}

ForecastWidgetView::ForecastWidgetView(WidgetSnapshot snapshot, WidgetFamily family, bool links, QWidget *parent)
    : QWidget(parent), m_snapshot(std::move(snapshot)), m_family(family), m_links(links)
{
    // Before anything is named: naming may already ask for the interface.
    static const bool accessible = (QAccessible::installFactory(viewAccessible), true);
    Q_UNUSED(accessible);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // With no brand the family does not matter: every size shows the invitation.
    if (m_snapshot.brands.isEmpty())
        m_content = new EmptyForecast;
    else if (family == WidgetFamily::small)
        m_content = new SmallForecast(m_snapshot.brands.first());
    else if (family == WidgetFamily::medium)
        m_content = new MediumForecast(m_snapshot.brands.first());
    else
        m_content = new LargeForecast(m_snapshot, links);
    layout->addWidget(m_content);
    // Clicks land on the view itself, which knows the links; its parts only draw.
    for (QWidget *child : m_content->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_content->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Tracking sends moves without a button held, so the cursor follows the links under it.
    setMouseTracking(true);
    // Focus passes to the first linked row; with no linked row the view falls back to taking focus
    // itself when keyboardLink gives one.
    if (auto *large = qobject_cast<LargeForecast *>(m_content); large && large->firstLinkedRow()) {
        // The rows take the focus themselves, one Tab at a time; focusing the view starts at the first.
        setFocusProxy(large->firstLinkedRow());
    } else if (keyboardLink()) {
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(linkName(m_snapshot.brands.first()));
    }
}

std::optional<QUrl> ForecastWidgetView::keyboardLink() const
{
    // None with no brand, and none for a large view built without links.
    if (m_snapshot.brands.isEmpty() || (m_family == WidgetFamily::large && !m_links))
        return std::nullopt;
    // In the large view the focused row's brand wins; with none focused it falls to the first
    // brand.
    if (const auto *large = qobject_cast<const LargeForecast *>(m_content)) {
        if (const auto id = large->focusedBrand())
            return brandLink(*id);
    }
    return brandLink(m_snapshot.brands.first().id);
}

std::optional<QUrl> ForecastWidgetView::linkOf(const QWidget *part) const
{
    if (m_snapshot.brands.isEmpty())
        return std::nullopt;
    // The view as a whole is a link only in the small and medium sizes; in the large one its rows
    // are.
    if (part == this)
        return m_family == WidgetFamily::large ? std::nullopt
                                               : std::optional<QUrl>(brandLink(m_snapshot.brands.first().id));
    if (const auto *large = qobject_cast<const LargeForecast *>(m_content)) {
        if (const auto id = large->linkedBrandOf(part))
            return brandLink(*id);
    }
    return std::nullopt;
}

std::optional<QUrl> ForecastWidgetView::linkAt(const QPoint &pos) const
{
    // A point outside the view, as a release dragged off it may be, opens nothing.
    if (m_snapshot.brands.isEmpty() || !rect().contains(pos))
        return std::nullopt;
    if (m_family != WidgetFamily::large)
        return brandLink(m_snapshot.brands.first().id);
    // With brands present and the large family, the constructor made a LargeForecast, so the cast
    // holds.
    const auto *large = static_cast<const LargeForecast *>(m_content);
    // The point is mapped into the content's coordinates before the rows are asked.
    if (const auto id = large->linkedBrandAt(large->mapFrom(this, pos)))
        return brandLink(*id);
    return std::nullopt;
}

QSize ForecastWidgetView::contentSize(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::small: return QSize(138, 138);
    case WidgetFamily::medium: return QSize(332, 138);
    case WidgetFamily::large: break;
    }
    return QSize(332, 350);
}

QSize ForecastWidgetView::sizeHint() const
{
    return contentSize(m_family);
}

void ForecastWidgetView::mousePressEvent(QMouseEvent *event)
{
    // Any press clears the earlier one; only a left press records a link.
    m_pressed.reset();
    if (event->button() == Qt::LeftButton)
        m_pressed = linkAt(event->position().toPoint());
    // The press is passed on to the parents even when it starts a click.
    event->ignore();
}

void ForecastWidgetView::mouseReleaseEvent(QMouseEvent *event)
{
    const std::optional<QUrl> pressed = std::exchange(m_pressed, std::nullopt);
    // A click opens only a link pressed and released on: pressing on one row and releasing on
    // another opens neither.
    if (event->button() == Qt::LeftButton && pressed && linkAt(event->position().toPoint()) == pressed) {
        emit linkActivated(*pressed);
        event->accept();
        return;
    }
    event->ignore();
}

void ForecastWidgetView::mouseMoveEvent(QMouseEvent *event)
{
    // Shows the pointing hand only over a point that linkAt would open.
    setCursor(linkAt(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    event->ignore();
}

void ForecastWidgetView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Only unmodified keys open a link; anything else goes to the base handler.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && event->modifiers() == Qt::NoModifier) {
        if (const std::optional<QUrl> link = keyboardLink()) {
            emit linkActivated(*link);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// The tile behind the view draws the focus ring around the whole widget.
void ForecastWidgetView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The parent is repainted because it draws the focus ring around the view.
    if (parentWidget())
        parentWidget()->update();
}

void ForecastWidgetView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    if (parentWidget())
        parentWidget()->update();
}

} // namespace corvane
