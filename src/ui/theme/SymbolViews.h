#pragma once

// Pictograms as views: beside text, or alone.

#include "ui/theme/Theme.h"

#include <QWidget>

class QPainter;

namespace corvane {

// A pictogram followed by text, both centred on one line; the pictogram stands as tall as the
// text's font size and has two colour layers.
class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    SymbolLabel(QString symbol, QString text, QFont font, DynamicColor textColor, DynamicColor primary,
                DynamicColor secondary, QWidget *parent = nullptr);

    const QString &symbol() const { return m_symbol; }
    const QString &text() const { return m_text; }

    // The size of a pictogram and text in `font`, and how to draw them into `box` (centred vertically).
    static QSizeF contentSize(const QString &text, const QFont &font);
    static void paint(QPainter &painter, const QRectF &box, const QString &symbol, const QString &text, const QFont &font,
                      const QColor &textColor, const QColor &primary, const QColor &secondary);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QString m_text;
    DynamicColor m_textColor;
    DynamicColor m_primary;
    DynamicColor m_secondary;
};

// A pictogram alone, at a font size of `size` points.
class SymbolIcon : public QWidget {
    Q_OBJECT
public:
    SymbolIcon(QString symbol, qreal size, DynamicColor primary, DynamicColor secondary, QWidget *parent = nullptr);

    const QString &symbol() const { return m_symbol; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    qreal m_size;
    DynamicColor m_primary;
    DynamicColor m_secondary;
};

} // namespace corvane
