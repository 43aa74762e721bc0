#pragma once

#include "ui/theme/Theme.h"

#include <QWidget>

namespace corvane {

// A short text, after an optional pictogram, on a capsule: the chips, name tags and change badges
// of the screens. The style sets the font, the padding, the fill and the ink the text and the
// pictogram are drawn in; the pictogram stands centred on the text's line. The text is outside
// text, shown as written.
class Capsule : public QWidget {
    Q_OBJECT
public:
    enum class Style {
        name,      // ink on the inset colour in the callout style, padded 8 by 3
        tag,       // ink on the inset colour in the callout style, padded 10 by 4
        highlight, // a tag in the fixed dark ink on the sun colour
        notice,    // the hero card's chip: the fixed dark ink on pale blue in the callout style at
                   // medium weight, padded 12 by 6, the pictogram as tall as the font's size
        warning,   // a notice on the sun colour
        rise,      // a change badge: the fixed dark ink on the sun colour, the figure in bold 13
                   // pixels beside an 11-point pictogram, 3 apart, padded 8 by 4
        steady,    // a change badge in ink on fog
        fall,      // a change badge in white on amber
    };

    Capsule(Style style, QString text, QString symbol = QString(), QWidget *parent = nullptr);

    Style style() const { return m_style; }
    const QString &text() const { return m_text; }
    const QString &symbol() const { return m_symbol; }
    // The colours drawn now.
    QColor fill() const;
    QColor textColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Style m_style;
    QString m_text;
    QString m_symbol;
};

} // namespace corvane
