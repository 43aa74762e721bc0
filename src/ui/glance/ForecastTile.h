#pragma once

#include "ui/glance/ForecastWidgetView.h"

#include <QImage>
#include <QWidget>

namespace corvane {

// The widget as it stands on the desktop: the forecast view inside the widget's margins on a
// rounded tile of the night colour, at the size of its family.
class ForecastTile : public QWidget {
    Q_OBJECT
public:
    ForecastTile(const WidgetSnapshot &snapshot, WidgetFamily family, bool links, QWidget *parent = nullptr);

    ForecastWidgetView *view() const { return m_view; }

    static constexpr int margin = 16;
    static constexpr qreal cornerRadius = 22;
    static QSize tileSize(WidgetFamily family);

    // The tile drawn at `devicePixelRatio`, outside its corners transparent.
    QImage render(qreal devicePixelRatio = 2.0);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ForecastWidgetView *m_view;
};

} // namespace corvane
