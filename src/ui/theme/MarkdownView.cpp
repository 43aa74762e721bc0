/*
 * Turns a markdown text into a column of widgets. build walks the blocks Markdown::blocks yields
 * and adds one widget per block: styled labels, marker rows, table cards with a sideways scroll
 * area and a fade, self-measuring code blocks, and dividers. Every text label comes from
 * styledLabel, which applies the current style function, line spacing and selectability, and
 * routes its links through openLink. The setters store their value and push it to the labels
 * already built.
 */
#include "ui/theme/MarkdownView.h"

#include "ui/theme/Divider.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace corvane {

namespace {
using Markdown::Block;
using Markdown::StyledText;

// The gap between blocks, and the rounding of a table's card and of its edge fade; the two
// roundings must match so that the fade follows the card's corners.
constexpr int blockSpacing = 10;
constexpr qreal tableRadius = 10;

// Fills the whole widget with the card colour as a rounded rectangle; shared by code blocks
// (radius 8) and table cards.
void paintRounded(QWidget *widget, qreal radius)
{
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedRect(QRectF(widget->rect()), radius), Theme::card.color());
}

// A list marker: plain text in the muted colour, right-aligned in a column at least 16 points
// wide, on the first line of its item's text.
class Marker : public QWidget {
public:
    explicit Marker(QString text, QWidget *parent = nullptr) : QWidget(parent), m_text(std::move(text))
    {
        // Fixed, so the marker column never stretches and the label beside it takes the row's
        // spare width.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // At least 16 wide so that short markers line up; a marker wider than that takes its own
        // width.
        return QSize(std::max(16, metrics.horizontalAdvance(m_text)), metrics.height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(Theme::muted.color());
        p.drawText(rect(), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, m_text);
    }

private:
    QString m_text;
};

// Fenced code: plain text in DM Mono 12, padded 10 points, wrapping anywhere a line runs long,
// on a card-coloured rounded rectangle of radius 8.
class CodeBlock : public QWidget {
public:
    explicit CodeBlock(QString text, QWidget *parent = nullptr) : QWidget(parent), m_text(std::move(text))
    {
        // Takes all the width offered, and its height follows that width through heightForWidth.
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setAccessibleName(m_text);
    }
    bool hasHeightForWidth() const override { return true; }
    // Measures by laying the text out without a painter: at 300 wide the text gets 280, and 10
    // points are added at the top and at the bottom.
    int heightForWidth(int width) const override { return int(std::ceil(layoutText(width - 2 * padding, nullptr))) + 2 * padding; }
    QSize sizeHint() const override { return QSize(300, heightForWidth(300)); }
    QSize minimumSizeHint() const override { return QSize(2 * padding + 20, heightForWidth(2 * padding + 20)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        paintRounded(this, 8);
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        layoutText(width() - 2 * padding, &p);
    }

private:
    static constexpr int padding = 10;

    static QFont codeFont() { return Theme::monoFont(12); }

    // Lays the lines out in `width` and draws them when given a painter; the height they take.
    qreal layoutText(int width, QPainter *painter) const
    {
        const QFont font = codeFont();
        const QFontMetricsF metrics(font);
        QTextOption option;
        // Prefers word breaks, but splits inside a word when one word alone is wider than the
        // line, so long code never runs past the card.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        qreal y = 0;
        // Each source line gets its own layout, so an explicit newline always starts a new visual
        // line; y carries on across them.
        for (const QString &line : m_text.split(QLatin1Char('\n'))) {
            QTextLayout layout(line, font);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
                // Clamped to 1 so that a width at or below the padding still yields lines rather
                // than a non-positive width.
                l.setLineWidth(std::max(1, width));
                l.setPosition(QPointF(0, y));
                y += metrics.lineSpacing();
            }
            layout.endLayout();
            if (painter)
                layout.draw(painter, QPointF(padding, padding));
        }
        return y;
    }

    QString m_text;
};

// A table's sideways scroll area. It shows no scroll bars, so the wheel scrolls it: a sideways
// wheel or swipe, or the vertical wheel with Shift held. A plain vertical turn goes on to the page.
class TableScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        QScrollBar *bar = horizontalScrollBar();
        const QPoint angle = event->angleDelta();
        const QPoint pixels = event->pixelDelta();
        const bool sideways = std::abs(angle.x()) > std::abs(angle.y());
        // Ignored when there is nothing to scroll, or for a plain vertical turn without Shift, so
        // Qt passes the event on to the parent and the page scrolls instead.
        if (bar->maximum() <= 0 || (!sideways && !(event->modifiers() & Qt::ShiftModifier))) {
            event->ignore();
            return;
        }
        // A turn towards the user or to the right moves the content left, as on the page.
        int step = 0;
        // Pixel deltas are used as they are. Notch deltas are converted: 120 units per notch,
        // times the bar's single step, times the desktop's wheel scroll lines.
        if (!pixels.isNull()) {
            step = sideways ? pixels.x() : pixels.y();
        } else {
            m_pending += (sideways ? angle.x() : angle.y()) / 120.0 * bar->singleStep() * QApplication::wheelScrollLines();
            step = int(m_pending);
            // Keeps the fraction for the next event. With a single step of 1 and 3 lines, a
            // 30-unit delta gives 0.75 and scrolls nothing; the next one brings it to 1.5, scrolls
            // 1 and keeps 0.5.
            m_pending -= step;
        }
        bar->setValue(bar->value() - step);
        event->accept();
    }

private:
    qreal m_pending = 0;
};

// Over a table's scroll area: the card colour fading in towards an edge beyond which more of the
// table lies, so a cut column reads as one that goes on.
class EdgeFade : public QWidget {
public:
    static constexpr int fadeWidth = 28;

    explicit EdgeFade(QScrollBar *bar, QWidget *parent) : QWidget(parent), m_bar(bar)
    {
        // Lies over the table without taking clicks, so the cells under it still receive them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(bar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
        connect(bar, &QScrollBar::rangeChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor solid = Theme::card.color();
        QColor clear = solid;
        clear.setAlpha(0);
        // Within the card's rounded shape, so the fade leaves its corners round.
        const QPainterPath card = roundedRect(QRectF(rect()), tableRadius);
        const auto fadeRect = [&](const QRectF &area) {
            QPainterPath path;
            path.addRect(area);
            return card.intersected(path);
        };
        // The right edge fades only while the bar can still move right, that is, while more
        // content lies beyond that edge.
        if (m_bar->value() < m_bar->maximum()) {
            QLinearGradient right(width() - fadeWidth, 0, width(), 0);
            right.setColorAt(0, clear);
            right.setColorAt(1, solid);
            p.fillPath(fadeRect(QRectF(width() - fadeWidth, 0, fadeWidth, height())), right);
        }
        if (m_bar->value() > m_bar->minimum()) {
            QLinearGradient left(fadeWidth, 0, 0, 0);
            left.setColorAt(0, clear);
            left.setColorAt(1, solid);
            p.fillPath(fadeRect(QRectF(0, 0, fadeWidth, height())), left);
        }
    }

private:
    QScrollBar *m_bar;
};

// The card behind a table: the scroll area sits on it, so the rounded background does not scroll,
// and the edge fade lies over it.
class TableCard : public QWidget {
public:
    explicit TableCard(QScrollArea *scroll) : m_fade(new EdgeFade(scroll->horizontalScrollBar(), this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
        // The fade was created before the scroll area joined the card, so it would lie under it;
        // raising it puts it back on top.
        m_fade->raise();
    }

protected:
    void paintEvent(QPaintEvent *) override { paintRounded(this, tableRadius); }
    // The fade sits outside the layout, so it is resized by hand to cover the whole card.
    void resizeEvent(QResizeEvent *) override { m_fade->setGeometry(rect()); }

private:
    EdgeFade *m_fade;
};
} // namespace

// An empty style function falls back to Markdown::inlineText. The layout is created on this
// widget, so the blocks build adds are laid out in it.
MarkdownView::MarkdownView(QString text, Style style, QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_style(style ? std::move(style) : Style(Markdown::inlineText)),
      m_blocks(new QVBoxLayout(this))
{
    m_blocks->setContentsMargins(0, 0, 0, 0);
    m_blocks->setSpacing(blockSpacing);
    build();
}

int MarkdownView::cellWidth(qsizetype columns)
{
    if (columns <= 2)
        return 300;
    if (columns == 3)
        return 220;
    return 180;
}

void MarkdownView::setLineSpacing(qreal spacing)
{
    m_lineSpacing = spacing;
    // findChildren searches the whole tree, so headings, item labels and table cells all follow.
    // The stored value is also what styledLabel gives any label it makes later.
    for (StyledTextLabel *label : findChildren<StyledTextLabel *>())
        label->setLineSpacing(spacing);
}

void MarkdownView::setTextSelectable(bool selectable)
{
    m_selectable = selectable;
    for (StyledTextLabel *label : findChildren<StyledTextLabel *>())
        label->setSelectable(selectable);
}

void MarkdownView::openLink(const QUrl &url)
{
    // Links that opensLink refuses are dropped before the signal, so neither linkOpened nor the
    // handler ever sees them.
    if (!opensLink(url))
        return;
    emit linkOpened(url);
    if (m_linkHandler)
        m_linkHandler(url);
    else
        QDesktopServices::openUrl(url);
}

StyledTextLabel *MarkdownView::styledLabel(const QString &text)
{
    // Runs the view's style function on the raw text, then applies the current spacing and
    // selectability so that a label made now matches what was set earlier.
    auto *label = new StyledTextLabel(m_style(text));
    label->setLineSpacing(m_lineSpacing);
    label->setSelectable(m_selectable);
    connect(label, &StyledTextLabel::linkActivated, this, &MarkdownView::openLink);
    return label;
}

QWidget *MarkdownView::itemRow(const Block &block)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    // The indent is 18 points per level: an item at indent 2 starts 36 points in.
    layout->setContentsMargins(block.indent * 18, 0, 0, 0);
    layout->setSpacing(8);
    // The marker gets no stretch and the label gets stretch 1; both are top-aligned so the marker
    // sits on the label's first line.
    layout->addWidget(new Marker(block.marker), 0, Qt::AlignTop);
    layout->addWidget(styledLabel(block.text), 1, Qt::AlignTop);
    return row;
}

QWidget *MarkdownView::table(const Block &block)
{
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(12, 12, 12, 12);
    rows->setSpacing(8);
    // The content takes its size hint exactly, so a table wider than the view overflows the scroll
    // area instead of being squeezed.
    rows->setSizeConstraint(QLayout::SetFixedSize);
    const int width = cellWidth(block.header.size());
    const auto addRow = [&](const QStringList &cells, bool header) {
        auto *row = new QHBoxLayout;
        row->setSpacing(16);
        row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        for (const QString &cell : cells) {
            StyledTextLabel *label = styledLabel(cell);
            label->setFont(Theme::textFont(TextStyle::callout, header ? QFont::DemiBold : QFont::Normal));
            label->setFixedWidth(width);
            // A wrapped label's own size hint guesses its width; the cell's height follows the fixed one.
            label->setMinimumHeight(label->heightForWidth(width));
            row->addWidget(label, 0, Qt::AlignTop);
        }
        rows->addLayout(row);
    };
    addRow(block.header, true);
    // A full divider goes under the header; between body rows comes the Divider built with 0.5,
    // with none before the first row.
    rows->addWidget(new Divider);
    for (qsizetype i = 0; i < block.rows.size(); ++i) {
        if (i > 0)
            rows->addWidget(new Divider(0.5));
        addRow(block.rows[i], false);
    }

    auto *scroll = new TableScroll;
    scroll->setFrameShape(QFrame::NoFrame);
    // No scroll bars are shown. Sideways scrolling comes from TableScroll's wheel handling, and
    // the fixed height set below leaves nothing to scroll vertically.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not resizable, so the content keeps its natural width rather than being fitted to the
    // viewport.
    scroll->setWidgetResizable(false);
    scroll->setWidget(content);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    content->adjustSize();
    scroll->setFixedHeight(content->sizeHint().height());
    auto *card = new TableCard(scroll);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return card;
}

QWidget *MarkdownView::code(const Block &block)
{
    return new CodeBlock(block.text);
}

void MarkdownView::build()
{
    for (const Block &block : Markdown::blocks(m_text)) {
        switch (block.kind) {
        case Block::Kind::Heading: {
            StyledTextLabel *label = styledLabel(block.text);
            // Levels 1 and 2 use the display font at 19/700 and deeper levels the headline style;
            // the 4-point top margin adds to the 10-point gap between blocks.
            label->setFont(block.level <= 2 ? Theme::displayFont(19, 700) : Theme::textFont(TextStyle::headline));
            label->setContentsMargins(0, 4, 0, 0);
            m_blocks->addWidget(label);
            break;
        }
        case Block::Kind::Paragraph:
            m_blocks->addWidget(styledLabel(block.text));
            break;
        case Block::Kind::Item:
            m_blocks->addWidget(itemRow(block));
            break;
        case Block::Kind::Table:
            m_blocks->addWidget(table(block));
            break;
        case Block::Kind::Code:
            m_blocks->addWidget(code(block));
            break;
        case Block::Kind::Rule:
            m_blocks->addWidget(new Divider);
            break;
        }
    }
}

} // namespace corvane
