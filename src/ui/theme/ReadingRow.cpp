/*
 * Measures and paints a reading row by hand. The label and value sit in fixed columns, and the
 * graph and note column takes the rest of the width. The row's height is the tallest of the label
 * line, the value line and the graph-plus-note column, below the divider and its spacing. The
 * note's wrapped height at a width comes through m_noteHeights. heightForWidth, graphRect and
 * paintEvent all measure through the same rowHeight and noteHeight.
 */
#include "ui/theme/ReadingRow.h"

#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace corvane {

namespace {
QFont labelFont()
{
    QFont font = Theme::monoFont(11, true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    return font;
}
QFont valueFont() { return Theme::displayFont(24, 700); }
QFont noteFont() { return Theme::textFont(TextStyle::callout); }
constexpr int dividerHeight = 1;
// 96 + 70 + 2 × 14 = 194: the x where the graph and note column starts.
constexpr int leadingColumns = ReadingRow::labelWidth + ReadingRow::valueWidth + 2 * ReadingRow::columnSpacing;
} // namespace

ReadingRow::ReadingRow(QString label, QString value, QString note, std::optional<Bullet> bullet, QWidget *parent)
    : QWidget(parent), m_label(std::move(label)), m_value(std::move(value)), m_note(std::move(note)), m_bullet(std::move(bullet))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Screen readers hear the label, value and note joined with commas.
    setAccessibleName(QStringList{m_label, m_value, m_note}.join(QStringLiteral(", ")));
}

qreal ReadingRow::noteHeight(int width) const
{
    return m_noteHeights.at(width, [this](int rowWidth) {
        // The width is floored at 1, so a row narrower than 194 still measures, one word a line.
        // The 1e6 height only leaves room for every line.
        const qreal noteWidth = std::max(1, rowWidth - leadingColumns);
        return QFontMetricsF(noteFont()).boundingRect(QRectF(0, 0, noteWidth, 1e6), Qt::TextWordWrap, m_note).height();
    });
}

qreal ReadingRow::rowHeight(int width) const
{
    const qreal column = graphHeight + noteSpacing + noteHeight(width);
    return std::max({QFontMetricsF(labelFont()).height(), QFontMetricsF(valueFont()).height(), column});
}

int ReadingRow::heightForWidth(int width) const
{
    return int(std::ceil(dividerHeight + dividerSpacing + rowHeight(width)));
}

QSize ReadingRow::sizeHint() const
{
    // 194 + 200 = 394 wide, with the height the note needs at that width.
    const int width = leadingColumns + 200;
    return QSize(width, heightForWidth(width));
}

QSize ReadingRow::minimumSizeHint() const
{
    // The height at the usual width: at the narrowest one the note would wrap into a tall column
    // whose height layouts would keep even when the row gets its full width.
    return QSize(leadingColumns + 40, heightForWidth(sizeHint().width()));
}

QRectF ReadingRow::graphRect() const
{
    const qreal top = dividerHeight + dividerSpacing;
    const qreal row = rowHeight(width());
    const qreal column = graphHeight + noteSpacing + noteHeight(width());
    // The column is centred in the row: when it is the tallest part the offset is 0, otherwise
    // half the leftover height.
    return QRectF(leadingColumns, top + (row - column) / 2, std::max(0, width() - leadingColumns), graphHeight);
}

void ReadingRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(QRectF(0, 0, width(), dividerHeight), Theme::line.color());

    const qreal top = dividerHeight + dividerSpacing;
    const qreal row = rowHeight(width());
    const QRectF labelBox(0, top, labelWidth, row);
    p.setFont(labelFont());
    p.setPen(Theme::muted.color());
    // The label is upper-cased before eliding, so the cut falls where the capitals overrun 96.
    p.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(labelFont()).elidedText(m_label.toUpper(), Qt::ElideRight, labelWidth));

    const QRectF valueBox(labelWidth + columnSpacing, top, valueWidth, row);
    p.setFont(valueFont());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(valueBox, Qt::AlignLeft | Qt::AlignVCenter, m_value);

    const QRectF graph = graphRect();
    // Without a bullet the graph's strip stays empty, and the note still starts below it, so notes
    // line up across rows.
    if (m_bullet)
        BulletGraph::paint(p, graph, *m_bullet);
    p.setFont(noteFont());
    p.setPen(Theme::muted.color());
    p.drawText(QRectF(graph.left(), graph.bottom() + noteSpacing, graph.width(), noteHeight(width())),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_note);
}

} // namespace corvane
