#pragma once

#include "ui/theme/Theme.h"

#include <QAbstractButton>

class QPainter;

namespace corvane {

// A pictogram alone as a borderless button: the editors' trash, track and dismiss buttons. It takes
// focus from Tab, clicks with Space, dims while pressed and shows a ring while it has keyboard
// focus. Its help text doubles as its accessible name.
class GlyphButton : public QAbstractButton {
    Q_OBJECT
public:
    // `name` is one of the editors' own pictograms ("trash", "sparkles", "plus.circle.fill") or a
    // theme symbol; `size` is the font size it stands at.
    GlyphButton(QString name, qreal size, DynamicColor colour, QString help, QWidget *parent = nullptr);

    const QString &glyph() const { return m_glyph; }
    // Drawn at this opacity (focus and pressing aside); 1 by default.
    void setOpacity(qreal opacity);
    qreal opacity() const { return m_opacity; }
    void setHelp(const QString &help);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Draws one of the editors' pictograms, or a theme symbol, into `box` in `colour`.
    static void paintGlyph(QPainter &painter, const QString &name, const QRectF &box, const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_glyph;
    qreal m_size;
    DynamicColor m_colour;
    qreal m_opacity = 1.0;
};

} // namespace corvane
