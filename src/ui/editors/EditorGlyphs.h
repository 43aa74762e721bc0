#pragma once

class QColor;
class QPainter;
class QRectF;
class QString;

namespace corvane {

// Draws one of the editors' pictograms ("trash", "sparkles", "plus.circle.fill"), or else a theme
// symbol, into `box` in `colour`.
void paintEditorGlyph(QPainter &painter, const QString &name, const QRectF &box, const QColor &colour);

} // namespace corvane
