#pragma once

#include "ui/theme/Theme.h"

#include <QFont>
#include <QString>
#include <QWidget>

namespace corvane {

// A run of plain text on the widget's dark ground. It wraps onto at most maximumLines lines (0: as
// many as its height holds) and ends the last line it shows with "…" when the text goes on. A
// single line may first shrink its font down to minimumScale of its size to fit its width.
class GlanceText : public QWidget {
    Q_OBJECT
public:
    GlanceText(const QString &text, const QFont &font, DynamicColor colour, qreal opacity = 1.0, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    QFont font() const { return m_font; }
    DynamicColor colour() const { return m_colour; }
    qreal opacity() const { return m_opacity; }
    // The colour drawn now, opacity applied.
    QColor drawnColour() const { return m_colour.color(m_opacity); }

    int maximumLines() const { return m_maximumLines; }
    void setMaximumLines(int lines);
    void setMinimumScale(qreal scale);
    void setAlignment(Qt::Alignment alignment);

    // The lines as they are drawn at the current size, each elided where the text is cut.
    QStringList shownLines() const;
    // The font as drawn at the current width (smaller than font() once the text has shrunk).
    QFont shownFont() const;
    // The distance from the top to the first line's baseline.
    qreal baseline() const;
    // The width the text needs on one line.
    qreal naturalWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Line {
        QString text;
        qreal width;
    };
    QList<Line> layoutLines(const QFont &font, qreal width, int maxLines) const;
    int linesThatFit() const;

    QString m_text;
    QFont m_font;
    DynamicColor m_colour;
    qreal m_opacity;
    int m_maximumLines = 1;
    qreal m_minimumScale = 1.0;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

} // namespace corvane
