/*
 * Shows a grid of prompts by brands: each row holds a prompt button, one rate cell per brand and
 * the row's owner, under a header with a title and a summary and above a totals row and a legend.
 * rebuild() discards and recreates all content from m_matrix, both at construction and in
 * setMatrix. While grid() builds the rows it records every brand-column widget in m_brandColumn
 * and each row's focusable items in m_gridItems. The event filter installed on the grid box and on
 * each item uses these to narrow the brand columns when the grid resizes and to move focus with
 * the arrow keys, keeping one Tab stop inside the grid. A click on a prompt or a cell passes that
 * row's id to the open action.
 */
#include "ui/report/MatrixView.h"

#include "analysis/Bidi.h"
#include "base/Text.h"
#include "ui/report/SideBySide.h"
#include "ui/theme/Card.h"
#include "ui/theme/ClearLayout.h"
#include "ui/theme/Focus.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/TextButton.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

namespace {

// The rounded fill behind a cell.
constexpr qreal cellRadius = 6;

// A brand column's width: the full cell width where there is room, down to the narrowest.
void takeColumnWidth(QWidget *widget)
{
    // The maximum starts at the full cell width; fitBrandColumns later lowers it as the grid
    // narrows, never below the minimum set here.
    widget->setMinimumWidth(MatrixCell::minimumCellWidth);
    widget->setMaximumWidth(MatrixCell::cellWidth);
    widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// A text centred in a brand column, on one line.
class CentredText : public QWidget {
public:
    CentredText(QString text, QFont font, DynamicColor colour) : m_text(std::move(text)), m_colour(colour)
    {
        setFont(font);
        takeColumnWidth(this);
        setAccessibleName(m_text);
    }
    const QString &text() const { return m_text; }
    // One column wide, and as tall as the font's line height rounded up.
    QSize sizeHint() const override { return QSize(MatrixCell::cellWidth, int(std::ceil(QFontMetricsF(font()).height()))); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(m_colour.color());
        const QFontMetricsF metrics(font());
        // Elided to the current width, so a narrowed column cuts the text instead of overflowing.
        p.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, elided(m_text, font(), width()));
    }

private:
    QString m_text;
    DynamicColor m_colour;
};

// A brand's column heading: its name on one line in a capsule of radius 7 as wide as the column
// (96 points where there is room), tinted in the sun colour for the tracked brand.
class BrandHeading : public QWidget {
public:
    BrandHeading(QString name, bool brandColumn) : m_name(std::move(name)), m_brandColumn(brandColumn)
    {
        setObjectName(QStringLiteral("brandHeading"));
        // The tracked brand's heading, in the first column, uses the display font; the other
        // brands use the callout text.
        setFont(brandColumn ? Theme::displayFont(14, 700) : Theme::textFont(TextStyle::callout, QFont::DemiBold));
        takeColumnWidth(this);
        setAccessibleName(m_name);
        setToolTip(plainToolTip(m_name));
    }
    // The 12 extra points are room for the capsule around the name.
    QSize sizeHint() const override { return QSize(MatrixCell::cellWidth, int(std::ceil(QFontMetricsF(font()).height())) + 12); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Only the tracked brand's heading gets the sun-coloured capsule; the others draw their
        // name alone.
        if (m_brandColumn)
            p.fillPath(roundedRect(QRectF(rect()), 7), Theme::sun.color(0.25));
        p.setPen(Theme::ink.color());
        const QFontMetricsF metrics(font());
        // The text is inset 4 points on each side, so it is elided to the width less 8.
        p.drawText(QRectF(rect()).adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextSingleLine,
                   elided(m_name, font(), width() - 8));
    }

private:
    QString m_name;
    bool m_brandColumn;
};

// The owner column's width bounds.
constexpr int ownerMinimumWidth = 64;
constexpr int ownerMaximumWidth = 180;

// Five swatches, for the rates 0, 25, 50, 75 and 100, filled as cells of a column are.
class SwatchStrip : public QWidget {
public:
    explicit SwatchStrip(bool brandColumn) : m_brandColumn(brandColumn)
    {
        setObjectName(brandColumn ? QStringLiteral("brandSwatches") : QStringLiteral("competitorSwatches"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // Five 18-point swatches with four 2-point gaps make 98 points.
    QSize sizeHint() const override { return QSize(5 * 18 + 4 * 2, 10); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const qreal top = (height() - 10) / 2.0;
        for (int i = 0; i < 5; ++i)
            p.fillRect(QRectF(i * 20, top, 18, 10), MatrixCell::fill(i * 25, m_brandColumn));
    }

private:
    bool m_brandColumn;
};

} // namespace

// ---- cell -------------------------------------------------------------------

MatrixCell::MatrixCell(int rate, bool brandColumn, bool neverNamed, QWidget *parent)
    : QAbstractButton(parent), m_rate(rate), m_brandColumn(brandColumn), m_neverNamed(neverNamed)
{
    // Starts as a Tab stop; makeTabStop later leaves only one grid item with strong focus.
    setObjectName(QStringLiteral("cell"));
    setFont(Theme::monoFont(13, brandColumn));
    takeColumnWidth(this);
    setFixedHeight(cellHeight);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The plain rate is only a start; grid() replaces it with the full sentence from cellName.
    setAccessibleName(QString::number(rate));
}

QColor MatrixCell::fill(int rate, bool brandColumn)
{
    // The colour strength grows linearly with the rate: brand cells from 0.12 at 0 to 1.0 at 100
    // (0.56 at 50), competitor cells from 0.04 to 0.66 (0.35 at 50).
    if (brandColumn)
        return Theme::sun.color(0.12 + 0.88 * rate / 100.0);
    return Theme::ink.color(0.04 + 0.62 * rate / 100.0);
}

QColor MatrixCell::textColor(int rate, bool brandColumn)
{
    // The brand's number stays dark on its sun fill in both appearances.
    if (brandColumn)
        return Theme::fixedInk.color();
    // From rate 60 a competitor's fill reaches a strength of about 0.41, and the number switches
    // to the card colour.
    return rate < 60 ? Theme::ink.color() : Theme::card.color();
}

void MatrixCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(rect());
    p.fillPath(roundedRect(frame, cellRadius), fill(m_rate, m_brandColumn));
    if (hasDashedBorder()) {
        QPen dashed(Theme::amber.color(), 1.5, Qt::CustomDashLine);
        // A pen's dashes are measured in line widths: 4 on, 3 off.
        dashed.setDashPattern({4 / 1.5, 3 / 1.5});
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        // The 1.5-point stroke is inset by half its width, and the radius shrinks to match, so the
        // dashes stay inside the cell's rounded edge.
        p.drawPath(roundedRect(frame.adjusted(0.75, 0.75, -0.75, -0.75), cellRadius - 0.75));
    }
    if (Focus::shown(this))
        paintFocusRing(p, frame.adjusted(2, 2, -2, -2), cellRadius - 2);
    // The opacity is set after the fill, the border and the focus ring are drawn, so a pressed
    // cell dims only its number.
    if (isDown())
        p.setOpacity(0.6);
    p.setFont(font());
    p.setPen(textColor(m_rate, m_brandColumn));
    p.drawText(frame, Qt::AlignCenter | Qt::TextSingleLine, QString::number(m_rate));
}

// ---- derived values ---------------------------------------------------------

QString MatrixView::summary(const Insights::Matrix &matrix)
{
    // Empty when there are no rows or no brands, which makes header() leave out the summary.
    // Otherwise it reads, for example, "Acme owns 3 of 7", with the first brand as the tracked one
    // and the led count over all rows.
    if (matrix.rows.isEmpty() || matrix.brands.isEmpty())
        return QString();
    return isolated(matrix.brands.first()) + QStringLiteral(" owns ") + QString::number(matrix.ledCount()) + QStringLiteral(" of ")
        + QString::number(matrix.rows.size());
}

QString MatrixView::ownerText(const Insights::Matrix::Row &row)
{
    // A row without an owner shows "Nobody".
    return row.owner.value_or(QStringLiteral("Nobody"));
}

bool MatrixView::ownedByBrand(const Insights::Matrix &matrix, const Insights::Matrix::Row &row)
{
    // True only when the row has an owner and that owner is the first brand; header() and grid()
    // colour every other owner amber.
    return row.owner && !matrix.brands.isEmpty() && *row.owner == matrix.brands.first();
}

namespace {
// A prompt or a name set in a cell's sentence, cut where a tooltip cuts: every cell would otherwise
// copy a text of any length whole.
QString inSentence(const QString &text)
{
    return isolated(text::truncated(text, longestToolTip));
}
} // namespace

QString MatrixView::cellName(const QString &prompt, const QString &brand, int rate)
{
    // For example "Best pans, Acme, 40%", each text first cut and isolated by inSentence.
    return inSentence(prompt) + QStringLiteral(", ") + inSentence(brand) + QStringLiteral(", ") + QString::number(rate)
        + QLatin1Char('%');
}

QString MatrixView::cellToolTip(const QString &brand, int rate, const QString &prompt)
{
    return inSentence(brand) + QStringLiteral(" named in ") + QString::number(rate)
        + QStringLiteral("% of answers to \u201C") + inSentence(prompt) + QStringLiteral("\u201D");
}

// ---- the screen -------------------------------------------------------------

MatrixView::MatrixView(Insights::Matrix matrix, OpenAction onOpen, QWidget *parent)
    : QWidget(parent), m_matrix(std::move(matrix)), m_onOpen(std::move(onOpen))
{
    // The layout is created once; each rebuild adds its fresh content widget to it.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    rebuild();
}

void MatrixView::setMatrix(Insights::Matrix matrix)
{
    // Replaces everything, so the grid's Tab stop returns to the first prompt.
    m_matrix = std::move(matrix);
    rebuild();
}

void MatrixView::open(const QUuid &id)
{
    // Does nothing when no open action was given.
    if (m_onOpen)
        m_onOpen(id);
}

// Only `item` keeps strong focus; every other grid item takes focus by click only, so Tab enters
// the grid once, at the last item reached, and leaves it on the next press.
void MatrixView::makeTabStop(QAbstractButton *item)
{
    for (const QList<QAbstractButton *> &row : std::as_const(m_gridItems)) {
        for (QAbstractButton *each : row)
            each->setFocusPolicy(each == item ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

QWidget *MatrixView::brandColumn(QWidget *part)
{
    // Recorded so fitBrandColumns can set the width of every heading, cell and total in the brand
    // columns together.
    m_brandColumn.append(part);
    return part;
}

void MatrixView::fitBrandColumns()
{
    // The prompts keep up to a third of the grid, and the owner column keeps its measured width.
    // Example: a grid 600 points wide with 3 brands, an 80-point owner column and a
    // promptComfortWidth of at least 200 leaves 600 − 200 − 80 − 24 = 296, so 98 per column before
    // the clamp.
    const qsizetype n = m_matrix.brands.size();
    if (!m_grid || n == 0)
        return;
    // What the prompts and the owners keep first, and the six points between columns.
    const int promptShare = std::min(promptComfortWidth, m_grid->width() / 3);
    const int free = m_grid->width() - promptShare - m_ownerColumnWidth - 6 * int(n + 1);
    const int width = std::clamp(free / int(n), MatrixCell::minimumCellWidth, MatrixCell::cellWidth);
    for (QWidget *part : std::as_const(m_brandColumn)) {
        // Columns already at that width are left alone, so a resize does not set every column
        // again.
        if (part->maximumWidth() != width)
            part->setMaximumWidth(width);
    }
}

bool MatrixView::eventFilter(QObject *watched, QEvent *event)
{
    // The resize event is passed on after the refit rather than consumed.
    if (watched == m_grid && event->type() == QEvent::Resize) {
        fitBrandColumns();
        return QWidget::eventFilter(watched, event);
    }
    auto *item = qobject_cast<QAbstractButton *>(watched);
    qsizetype r = -1;
    qsizetype c = -1;
    // Finds the watched button's row and column in m_gridItems; the loop stops at the first match,
    // and a widget found nowhere leaves r at −1.
    for (qsizetype i = 0; item && r < 0 && i < m_gridItems.size(); ++i) {
        if (const qsizetype at = m_gridItems[i].indexOf(item); at >= 0) {
            r = i;
            c = at;
        }
    }
    if (r < 0)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        // A click moves the grid's Tab stop as the arrows do.
        makeTabStop(item);
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Any modifier other than the keypad's lets the key through, so keypad arrows still move
        // focus while Shift or Ctrl with an arrow keeps its usual meaning.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return QWidget::eventFilter(watched, event);
        qsizetype row = r;
        qsizetype column = c;
        switch (key->key()) {
        case Qt::Key_Left: --column; break;
        case Qt::Key_Right: ++column; break;
        case Qt::Key_Up: --row; break;
        case Qt::Key_Down: ++row; break;
        case Qt::Key_Home: column = 0; break;
        // End goes to the last item of the current row; Home goes back to its prompt.
        case Qt::Key_End: column = m_gridItems[r].size() - 1; break;
        default: return QWidget::eventFilter(watched, event);
        }
        // Keys that would leave the grid, such as Left on a prompt or Up on the first row, move
        // nothing but are still consumed below.
        if (row >= 0 && row < m_gridItems.size() && column >= 0) {
            const QList<QAbstractButton *> &target = m_gridItems[row];
            // A shorter row keeps the walk in its last cell.
            QAbstractButton *next = target.value(std::min(column, target.size() - 1));
            // On another row a column past its end is clamped to that row's last cell; on the same
            // row it is refused. Example: a row of a prompt and two cells has three items, so
            // Right from the last cell gives column 3, which is not below 3, and focus stays.
            if (next && (row != r || column < m_gridItems[r].size())) {
                makeTabStop(next);
                // Moved by keys, so focus shows as it does after Tab.
                window()->setAttribute(Qt::WA_KeyboardFocusChange);
                next->setFocus(Qt::OtherFocusReason);
            }
        }
        // Every navigation key is consumed whether or not focus moved.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MatrixView::rebuild()
{
    // Pointers into the old content are dropped before it is retired, so a resize that reaches
    // fitBrandColumns meanwhile finds no grid and no old columns.
    m_grid = nullptr;
    m_brandColumn.clear();
    retireWidget(m_content);
    m_gridItems.clear();
    m_content = new QWidget;
    auto *stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    stack->addWidget(header());
    // With no rows there is no grid, m_grid stays null, and fitBrandColumns does nothing.
    if (m_matrix.rows.isEmpty()) {
        auto *card = new Card;
        card->setObjectName(QStringLiteral("emptyState"));
        card->addWidget(new TextBlock(QStringLiteral("Run a check to fill the matrix."), Theme::textFont(TextStyle::body),
                                      Theme::muted));
        stack->addWidget(card);
    } else {
        auto *card = new Card;
        card->setObjectName(QStringLiteral("matrix"));
        card->addWidget(grid());
        card->addWidget(legend());
        stack->addWidget(card);
    }
    layout()->addWidget(m_content);
}

QWidget *MatrixView::header()
{
    auto *header = new QWidget;
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    QFont titleFont = Theme::displayFont(28, 800);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    auto *title = new TextBlock(QStringLiteral("Who owns which question"), titleFont, Theme::ink, TextFit::line);
    line->addWidget(title, 0, Qt::AlignTop);
    line->addStretch(1);
    if (const QString text = summary(m_matrix); !text.isEmpty()) {
        const QFont summaryFont = Theme::displayFont(17, 700);
        // A long brand gives way with "…"; the count after it always shows.
        const QString brand = isolated(m_matrix.brands.first());
        auto *summary = new QWidget;
        summary->setObjectName(QStringLiteral("summary"));
        summary->setAccessibleName(text);
        auto *words = new QHBoxLayout(summary);
        words->setContentsMargins(0, 0, 0, 0);
        words->setSpacing(0);
        auto *brandText = new TextBlock(brand, summaryFont, Theme::ink, TextFit::elided);
        brandText->setObjectName(QStringLiteral("summaryBrand"));
        brandText->setToolTip(plainToolTip(m_matrix.brands.first()));
        brandText->setAlignment(Qt::AlignRight);
        words->addWidget(brandText, 1);
        // The summary text begins with the same isolated brand, so cutting its length off leaves "
        // owns 3 of 7". Only the brand part may elide; the count keeps one full line.
        auto *count = new TextBlock(text.mid(brand.size()), summaryFont, Theme::ink, TextFit::line);
        count->setObjectName(QStringLiteral("summaryCount"));
        words->addWidget(count);
        // On the title's baseline: both stand at the top, the smaller one lowered by the difference
        // of their ascents.
        const QFontMetricsF titleMetrics(titleFont);
        const QFontMetricsF summaryMetrics(summaryFont);
        const int drop = int(std::lround((std::ceil(titleMetrics.height()) - titleMetrics.height()) / 2 + titleMetrics.ascent()
                                         - (std::ceil(summaryMetrics.height()) - summaryMetrics.height()) / 2
                                         - summaryMetrics.ascent()));
        auto *box = new QVBoxLayout;
        // A negative drop, when the summary's ascent is the larger, is clamped to no margin.
        box->setContentsMargins(0, std::max(0, drop), 0, 0);
        box->addWidget(summary);
        line->addLayout(box, 0);
        line->setAlignment(box, Qt::AlignTop);
    }
    return header;
}

QWidget *MatrixView::grid()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("grid"));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    const QStringList &brands = m_matrix.brands;
    // The owner column follows the prompt column and one column per brand: with 3 brands it is
    // column 4.
    const int ownerColumn = int(brands.size()) + 1;
    // Only the prompt column stretches, so all spare width goes to the prompts.
    grid->setColumnStretch(0, 1);
    // The brand columns narrow with the grid's width (fitBrandColumns), so the prompts keep a share
    // of a narrow window.
    m_grid = box;
    m_brandColumn.clear();
    // The filter on the box carries its resize events to fitBrandColumns.
    box->installEventFilter(this);

    grid->addWidget(new TextBlock(QStringLiteral("PROMPT"), Theme::monoFont(11, true), Theme::muted, TextFit::line), 0, 0,
                    Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < brands.size(); ++i)
        grid->addWidget(brandColumn(new BrandHeading(brands[i], i == 0)), 0, i + 1, Qt::AlignCenter);
    auto *ownedBy = new TextBlock(QStringLiteral("OWNED BY"), Theme::monoFont(11, true), Theme::muted, TextFit::line);
    // The owner column's width starts at its heading's width and grows below with each owner's
    // name.
    m_ownerColumnWidth = ownedBy->sizeHint().width();
    grid->addWidget(ownedBy, 0, ownerColumn, Qt::AlignLeft | Qt::AlignVCenter);

    int r = 1;
    for (const Insights::Matrix::Row &row : std::as_const(m_matrix.rows)) {
        const QUuid id = row.id;
        // A prompt longer than a tooltip shows is cut where a tooltip cuts it, as its cells' tooltips
        // cut it: a row of a million letters would be laid out over pages each time it is measured.
        auto *prompt =
            new TextButton(text::truncated(row.prompt, longestToolTip), Theme::textFont(TextStyle::body), Theme::ink);
        prompt->setObjectName(QStringLiteral("prompt"));
        Focus::onPress(prompt, Focus::Press::shows, &QAbstractButton::clicked, this, [this, id] { open(id); });
        grid->addWidget(prompt, r, 0, Qt::AlignVCenter);
        QList<QAbstractButton *> items{prompt};
        // A row with fewer rates than brands shows the ones it has.
        const qsizetype columns = std::min(brands.size(), row.rates.size());
        for (qsizetype i = 0; i < columns; ++i) {
            // The first column is the tracked brand's, filled in sun colour; a never-named row
            // passes its flag to each of its cells.
            auto *cell = new MatrixCell(row.rates[i], i == 0, row.neverNamed);
            cell->setToolTip(plainToolTip(cellToolTip(brands[i], row.rates[i], row.prompt)));
            cell->setAccessibleName(cellName(row.prompt, brands[i], row.rates[i]));
            Focus::onPress(cell, Focus::Press::shows, &QAbstractButton::clicked, this, [this, id] { open(id); });
            grid->addWidget(brandColumn(cell), r, int(i) + 1, Qt::AlignCenter);
            items.append(cell);
        }
        // Each item needs the filter for the click-driven Tab stop and for arrow keys.
        for (QAbstractButton *item : std::as_const(items))
            item->installEventFilter(this);
        // Rows of m_gridItems follow the matrix rows, each starting with its prompt and then the
        // cells in brand order; the totals row is not listed, so the arrows never reach it.
        m_gridItems.append(items);
        auto *owner = new TextBlock(ownerText(row), Theme::textFont(TextStyle::callout, QFont::DemiBold),
                                    ownedByBrand(m_matrix, row) ? Theme::ink : Theme::amber, TextFit::elided);
        owner->setObjectName(QStringLiteral("owner"));
        // A long name elides rather than widen the grid; the tooltip has it whole.
        owner->setMinimumWidth(ownerMinimumWidth);
        owner->setMaximumWidth(ownerMaximumWidth);
        owner->setToolTip(plainToolTip(ownerText(row)));
        // Each owner can widen the column only up to the 180-point maximum: a 250-point name
        // counts as 180.
        m_ownerColumnWidth = std::max(m_ownerColumnWidth, std::min(owner->sizeHint().width(), ownerMaximumWidth));
        grid->addWidget(owner, r, ownerColumn, Qt::AlignLeft | Qt::AlignVCenter);
        ++r;
    }

    // The totals stand 6 points below the last row.
    auto *all = new TextBlock(QStringLiteral("ALL PROMPTS"), Theme::monoFont(11, true), Theme::muted, TextFit::line);
    grid->addWidget(all, r, 0, Qt::AlignLeft | Qt::AlignBottom);
    int totalsHeight = 0;
    // A totals list shorter than the brands fills only the first columns.
    const qsizetype totals = std::min(brands.size(), m_matrix.totals.size());
    for (qsizetype i = 0; i < totals; ++i) {
        auto *total = new CentredText(QString::number(m_matrix.totals[i]) + QLatin1Char('%'),
                                      i == 0 ? Theme::displayFont(18, 800) : Theme::monoFont(13, true), Theme::ink);
        total->setObjectName(QStringLiteral("total"));
        totalsHeight = std::max(totalsHeight, total->sizeHint().height());
        grid->addWidget(brandColumn(total), r, int(i) + 1, Qt::AlignCenter | Qt::AlignBottom);
    }
    // The totals stand at the bottom of a row 6 points taller than the tallest total, which leaves
    // the gap.
    grid->setRowMinimumHeight(r, totalsHeight + 6);
    if (!m_gridItems.isEmpty())
        makeTabStop(m_gridItems.first().first());
    return box;
}

QWidget *MatrixView::legend()
{
    auto *legend = new QWidget;
    legend->setObjectName(QStringLiteral("legend"));
    auto *swatches = new QWidget;
    auto *line = new QHBoxLayout(swatches);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    // Every legend text is muted callout; only the hint passes wrapped.
    const auto text = [](const QString &s, TextFit fit = TextFit::line) {
        return new TextBlock(s, Theme::textFont(TextStyle::callout), Theme::muted, fit);
    };
    line->addWidget(text(QStringLiteral("Darker = named more often.")), 0, Qt::AlignVCenter);
    // Each swatch strip comes before its label: brand colours before "you", competitor colours
    // before "competitors".
    line->addWidget(new SwatchStrip(true), 0, Qt::AlignVCenter);
    line->addWidget(text(QStringLiteral("you")), 0, Qt::AlignVCenter);
    line->addWidget(new SwatchStrip(false), 0, Qt::AlignVCenter);
    line->addWidget(text(QStringLiteral("competitors")), 0, Qt::AlignVCenter);
    line->addStretch(1);
    auto *hint = text(QStringLiteral("Click a row to read its answers. Dashed = never named."), TextFit::wrapped);
    // The hint ends the line, or goes under the swatches where the window is narrow.
    legend->setLayout(new SideBySide(swatches, hint, 10));
    return legend;
}

} // namespace corvane
