#pragma once

// Helpers of the view tests: draw a widget into an image, compare colours and keep the texts drawn.

#include <QColor>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::testing {

// The widget at `size`, painted over `background` (its own window background left out).
inline QImage renderOn(QWidget &widget, QSize size, QColor background = Qt::white)
{
    widget.resize(size);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(background);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline QImage renderOn(QWidget &widget, QColor background = Qt::white)
{
    return renderOn(widget, widget.sizeHint(), background);
}

// `colour` drawn over an opaque `background`.
inline QColor over(const QColor &colour, const QColor &background)
{
    const double a = colour.alphaF();
    return QColor::fromRgbF(colour.redF() * a + background.redF() * (1 - a), colour.greenF() * a + background.greenF() * (1 - a),
                            colour.blueF() * a + background.blueF() * (1 - a));
}

inline bool near(const QColor &actual, const QColor &expected, int tolerance = 4)
{
    return std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

inline QString describe(const QColor &c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// The relative luminance of an opaque colour, 0 for black to 1 for white.
inline double luminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The contrast ratio of two opaque colours, 1 to 21, from their relative luminance.
inline double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast with `against` of the pixels of `image` inside `area`.
inline double strongestContrast(const QImage &image, const QRect &area, const QColor &against)
{
    double strongest = 1;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            strongest = std::max(strongest, contrast(image.pixelColor(x, y), against));
    return strongest;
}

// The strongest contrast of a pixel of `drawn` with the same pixel of `before`, over the band
// `band` pixels wide just inside the edge of `area`: by how much what was drawn there (a focus
// ring round a control) stands out from what lay under it.
inline double strongestChange(const QImage &drawn, const QImage &before, const QRect &area, int band)
{
    double strongest = 1;
    const QRect inside = area & drawn.rect() & before.rect();
    const QRect core = area.adjusted(band, band, -band, -band);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (!core.contains(x, y))
                strongest = std::max(strongest, contrast(drawn.pixelColor(x, y), before.pixelColor(x, y)));
    return strongest;
}

// A paint device that keeps every text drawn on it with the box the text takes in the device
// and the widget that drew it, and draws nothing.
class TextRecorder : public QPaintDevice {
public:
    struct Drawn {
        QString text;
        QRectF box;
        const QWidget *widget;
    };

    explicit TextRecorder(QSize size) : m_size(size), m_engine(this) {}

    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QList<Drawn> &drawn() const { return m_drawn; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        // As a QImage has them, so fonts come out as on screen.
        constexpr int dpi = 96;
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return qRound(m_size.width() * 25.4 / dpi);
        case PdmHeightMM:
            return qRound(m_size.height() * 25.4 / dpi);
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder *device) : QPaintEngine(AllFeatures), m_device(device) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        Type type() const override { return User; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath &) override {}
        void drawTextItem(const QPointF &origin, const QTextItem &item) override
        {
            const QRectF box(origin.x(), origin.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            m_device->m_drawn.append({item.text(), painter()->deviceTransform().mapRect(box),
                                      dynamic_cast<const QWidget *>(painter()->device())});
        }

    private:
        TextRecorder *m_device;
    };

    QSize m_size;
    mutable Engine m_engine;
    QList<Drawn> m_drawn;
};

// Where the "…" drawn within `area` of `recorder` stands against the letters drawn there on its
// line: -1 left of every one, 1 right of every one, 0 among them or with nothing to stand against.
inline int drawnMarkSide(const TextRecorder &recorder, const QRectF &area)
{
    const QChar mark(0x2026);
    QList<QRectF> marks;
    QList<QRectF> letters;
    for (const TextRecorder::Drawn &d : recorder.drawn()) {
        if (!area.contains(d.box.center()))
            continue;
        if (d.text.trimmed() == mark)
            marks.append(d.box);
        else if (std::any_of(d.text.begin(), d.text.end(), [](QChar c) { return c.isLetter(); }))
            letters.append(d.box);
    }
    if (marks.size() != 1)
        return 0;
    const QRectF at = marks.first();
    int left = 0;
    int right = 0;
    int beside = 0;
    for (const QRectF &box : std::as_const(letters)) {
        if (box.bottom() < at.top() || box.top() > at.bottom())
            continue;
        ++beside;
        left += box.right() <= at.left() + 0.5 ? 1 : 0;
        right += box.left() >= at.right() - 0.5 ? 1 : 0;
    }
    if (beside == 0)
        return 0;
    return right == beside ? -1 : left == beside ? 1 : 0;
}

// Where the "…" of `shown` stands against its letters laid out in `font` on a left-to-right line, as
// a window draws its lines: -1 left of every one, 1 right of every one, 0 among them.
inline int markSideOnALeftToRightLine(const QString &shown, const QFont &font)
{
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const int at = int(shown.indexOf(QChar(0x2026)));
    const qreal markLeft = std::min(line.cursorToX(at), line.cursorToX(at + 1));
    const qreal markRight = std::max(line.cursorToX(at), line.cursorToX(at + 1));
    int letters = 0;
    int left = 0;
    int right = 0;
    for (int i = 0; i < shown.size(); ++i) {
        if (!shown.at(i).isLetter())
            continue;
        ++letters;
        const qreal x = (line.cursorToX(i) + line.cursorToX(i + 1)) / 2;
        left += x < markLeft ? 1 : 0;
        right += x > markRight ? 1 : 0;
    }
    return right == letters ? -1 : left == letters ? 1 : 0;
}

} // namespace corvane::testing

// Fails with both colours when the pixel at (x, y) of `image` is not near `expected`; the looser
// form is for pixels an antialiased edge only nearly covers.
#define COMPARE_PIXEL(image, x, y, expected) COMPARE_PIXEL_WITHIN(image, x, y, expected, 4)
#define COMPARE_PIXEL_WITHIN(image, x, y, expected, tolerance)                                                            \
    do {                                                                                                                  \
        const QColor actual_ = (image).pixelColor((x), (y));                                                              \
        const QColor expected_ = (expected);                                                                              \
        QVERIFY2(corvane::testing::near(actual_, expected_, (tolerance)),                                                 \
                 qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected %4")                                           \
                                .arg(x).arg(y).arg(corvane::testing::describe(actual_), corvane::testing::describe(expected_)))); \
    } while (false)
