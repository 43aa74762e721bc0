#pragma once

#include "ui/theme/Theme.h"

#include <QFont>
#include <QString>
#include <QWidget>

namespace corvane {

// One line of text that may be outside text: drawn as written in its font and theme colour, cut
// with "…" at the width it gets and never asking for more than a little of it, so a long or
// right-to-left brand name never pushes the window wider.
class ElidedLine : public QWidget {
    Q_OBJECT
public:
    ElidedLine(QFont font, DynamicColor color, QWidget *parent = nullptr);
    const QString &text() const { return m_text; }
    void setText(const QString &text);
    // The text as drawn at the current width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    DynamicColor m_color;
};

} // namespace corvane
