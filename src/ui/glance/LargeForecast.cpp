/*
 * Builds the large widget as a vertical stack: a header pairing the title with the time of the
 * latest check, a rounded row for each of up to maximumRows brands, an optional fog card, and a
 * stretch at the bottom. Rows and the fog card are Panels, which paint a rounded fill and, when
 * focused, a ring. When links is set, each row is recorded with its brand's id in m_links, in row
 * order, and the three lookups search that list by position, by widget or by focus. An
 * accessibility factory, installed once, gives BrandRow widgets a link interface.
 */
#include "ui/glance/LargeForecast.h"

#include "analysis/Bidi.h"
#include "model/Dates.h"
#include "ui/glance/ForecastWidgetView.h"
#include "ui/glance/GlanceFonts.h"
#include "ui/glance/WidgetSparkline.h"
#include "ui/theme/ConditionIcon.h"
#include "ui/theme/Focus.h"
#include "ui/theme/TextBlock.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

namespace {

constexpr int headerSpacing = 8;
constexpr qreal cornerRadius = 10;

// The heading at the left and the time of the check at the right, on one baseline.
class Header : public QWidget {
public:
    // Takes the title and an optional check label (null when there is no time) and adopts both, so
    // that resizeEvent places them by hand.
    Header(TextBlock *title, TextBlock *checked) : m_title(title), m_checked(checked)
    {
        m_title->setParent(this);
        if (m_checked)
            m_checked->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QSize title = m_title->sizeHint();
        if (!m_checked)
            return title;
        const QSize checked = m_checked->sizeHint();
        // Both widths plus the spacing; the height is the taller of the title and the check label
        // after it has been shifted down to share the title's baseline.
        return QSize(title.width() + headerSpacing + checked.width(), std::max(title.height(), checkedTop() + checked.height()));
    }

    // Any width is allowed; resizeEvent gives the check label its room first and the title the
    // rest.
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        int titleWidth = width();
        if (m_checked) {
            const QSize checked = m_checked->sizeHint();
            // The check keeps its hinted width, up to the whole header, at the right edge; the
            // title gets what remains less the spacing, never below zero. Width 300 with an
            // 80-wide check: the check starts at 220 and the title is 212 wide.
            const int checkedWidth = std::min(checked.width(), width());
            m_checked->setGeometry(width() - checkedWidth, checkedTop(), checkedWidth, checked.height());
            titleWidth = std::max(0, width() - checkedWidth - headerSpacing);
        }
        m_title->setGeometry(0, 0, titleWidth, m_title->sizeHint().height());
    }

private:
    // The offset that sets the check label's baseline on the title's: baselines of 17 and 10 put
    // the check 7 below the top.
    int checkedTop() const { return int(std::lround(m_title->baseline() - m_checked->baseline())); }

    TextBlock *m_title;
    TextBlock *m_checked;
};

// A rounded panel behind a row or the fog warning.
class Panel : public QWidget {
public:
    explicit Panel(QColor fill) : m_fill(fill) {}

    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        p.fillPath(shape, m_fill);
        if (Focus::shown(this)) {
            // Half the ring's width inside the edge, so the whole stroke falls within the panel;
            // the corner radius shrinks by the same amount so the ring follows the fill.
            const qreal inset = Focus::ringWidth / 2;
            QPainterPath ring;
            ring.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius - inset, cornerRadius - inset);
            p.strokePath(ring, QPen(Theme::sun.color(), Focus::ringWidth));
        }
    }

private:
    QColor m_fill;
};

// A brand's row, a class of its own so that assistive tools learn it is a link.
class BrandRow : public Panel {
    Q_OBJECT
public:
    using Panel::Panel;
};

QAccessibleInterface *rowAccessible(const QString &className, QObject *object)
{
    // Only BrandRow instances get the link interface; any other class gets null, so Qt uses its
    // own interface for it.
    if (className == QLatin1String(BrandRow::staticMetaObject.className()))
        return linkAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

// One brand: its pictogram, name and condition, trend line and visibility.
QWidget *brandRow(const WidgetSnapshot::Brand &brand)
{
    using namespace GlanceFonts;
    const bool falling = isFalling(brand);
    // A falling brand's row is tinted with the sun colour, the others with faint white.
    auto *row = new BrandRow(falling ? Theme::sun.color(0.16) : GlanceColours::white.color(0.06));
    row->setObjectName(QStringLiteral("row"));
    row->setProperty("falling", falling);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 7, 10, 7);
    layout->setSpacing(10);

    auto *icon = new ConditionIcon(iconCondition(brand), 18, GlanceColours::paleCloud);
    icon->setObjectName(QStringLiteral("condition"));
    // Fixed width so names start at the same place in every row.
    icon->setFixedWidth(24);
    layout->addWidget(icon);

    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    auto *name = makeGlanceText(brand.brand, display(14, 650), GlanceColours::white);
    name->setObjectName(QStringLiteral("brand"));
    names->addWidget(name);
    auto *label = makeGlanceText(conditionLabel(brand), Theme::monoFont(10), falling ? Theme::sun : Theme::cloud);
    label->setObjectName(QStringLiteral("conditionLabel"));
    names->addWidget(label);
    // The names take the room left, so the gap before the trend line never falls below the spacing.
    layout->addLayout(names, 1);

    auto *trend = new WidgetSparkline(brand.trend, Theme::sun);
    // The same 54 by 18 the sparkline hints.
    trend->setFixedSize(54, 18);
    layout->addWidget(trend);

    auto *value = makeGlanceText(visibilityText(brand), display(17, 700), GlanceColours::white);
    value->setObjectName(QStringLiteral("visibility"));
    value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Fixed width so the visibility figures line up in a column across rows.
    value->setFixedWidth(46);
    layout->addWidget(value);
    return row;
}

QWidget *fogCard(const std::pair<QString, QString> &warning)
{
    using namespace GlanceFonts;
    // A full sun fill, with slate text on it.
    auto *card = new Panel(Theme::sun.color());
    card->setObjectName(QStringLiteral("fogCard"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(2);
    auto *title = makeGlanceText(warning.first, Theme::monoFont(9, true), GlanceColours::slate);
    title->setObjectName(QStringLiteral("fogTitle"));
    layout->addWidget(title);
    auto *line = makeGlanceText(warning.second, captionSemibold(), GlanceColours::slate, 2);
    line->setObjectName(QStringLiteral("fogLine"));
    layout->addWidget(line);
    return card;
}

} // namespace

QString checkedText(const WidgetSnapshot &snapshot)
{
    std::optional<QDateTime> latest;
    for (const WidgetSnapshot::Brand &brand : snapshot.brands) {
        // Brands without a check time are skipped; on equal times the first brand's is kept.
        if (brand.checkedAt && (!latest || *brand.checkedAt > *latest))
            latest = brand.checkedAt;
    }
    if (!latest)
        return QString();
    // Empty when no brand has a time, and the constructor then leaves the check label out.
    return QStringLiteral("checked ") + Dates::hourMinute(*latest);
}

std::optional<std::pair<QString, QString>> fogWarning(const WidgetSnapshot &snapshot)
{
    // Only the first brand with fog counts, and only its first warning.
    for (const WidgetSnapshot::Brand &brand : snapshot.brands) {
        if (brand.fog.isEmpty())
            continue;
        const WidgetSnapshot::Fog &fog = brand.fog.first();
        // Each piece of data passes through isolated before it is joined with the fixed words.
        QString line = QStringLiteral("\u201C") + isolated(fog.prompt) + QStringLiteral("\u201D");
        if (!fog.instead.isEmpty()) {
            QStringList names;
            for (const QString &name : fog.instead)
                names.append(isolated(name));
            line += QStringLiteral(": ") + names.join(QStringLiteral(", ")) + QStringLiteral(" visible instead.");
        }
        // The brand name is upper-cased before it passes through isolated.
        return std::pair{QStringLiteral("FOG WARNING \u00B7 ") + isolated(brand.brand.toUpper()), line};
    }
    return std::nullopt;
}

LargeForecast::LargeForecast(const WidgetSnapshot &snapshot, bool links, QWidget *parent) : QWidget(parent)
{
    // Before the rows are named: naming one may already ask for its interface.
    static const bool accessible = (QAccessible::installFactory(rowAccessible), true);
    Q_UNUSED(accessible);
    using namespace GlanceFonts;
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);

    auto *title = makeGlanceText(QStringLiteral("Today's forecast"), display(18, 800, -0.4), GlanceColours::white);
    title->setObjectName(QStringLiteral("title"));
    TextBlock *checked = nullptr;
    // Without a time there is no check label, and Header shows the title alone.
    if (const QString text = checkedText(snapshot); !text.isEmpty()) {
        checked = makeGlanceText(text, Theme::monoFont(10), Theme::cloud);
        checked->setObjectName(QStringLiteral("checked"));
    }
    stack->addWidget(new Header(title, checked));

    // At most the first four brands; fewer brands give fewer rows.
    for (const WidgetSnapshot::Brand &brand : snapshot.brands.mid(0, maximumRows)) {
        QWidget *row = brandRow(brand);
        stack->addWidget(row);
        if (links) {
            // Appended in row order, so firstLinkedRow is the top row and Tab moves down the rows.
            m_links.append({row, brand.id});
            // Each row opens its own brand from the keyboard too; Return reaches the view.
            row->setFocusPolicy(Qt::TabFocus);
            row->setAccessibleName(linkName(brand));
        }
    }
    if (const auto warning = fogWarning(snapshot))
        stack->addWidget(fogCard(*warning));
    // The stretch takes the spare height below, keeping the rows at the top.
    stack->addStretch(1);
}

std::optional<QUuid> LargeForecast::linkedBrandAt(const QPoint &pos) const
{
    // `pos` is in this widget's coordinates, since each row's geometry is relative to it; the
    // first row containing the point wins, and without links the list is empty.
    for (const auto &[row, id] : m_links) {
        if (row->geometry().contains(pos))
            return id;
    }
    return std::nullopt;
}

std::optional<QUuid> LargeForecast::linkedBrandOf(const QWidget *row) const
{
    // Matches by identity, so only a row this widget made can be found.
    for (const auto &[linked, id] : m_links) {
        if (linked == row)
            return id;
    }
    return std::nullopt;
}

std::optional<QUuid> LargeForecast::focusedBrand() const
{
    for (const auto &[row, id] : m_links) {
        if (row->hasFocus())
            return id;
    }
    return std::nullopt;
}

} // namespace corvane

#include "LargeForecast.moc"
