#pragma once

#include "analysis/WidgetSnapshot.h"
#include "ui/theme/Condition.h"
#include "ui/theme/Theme.h"

#include <QUrl>
#include <QWidget>

#include <optional>

class QAccessibleInterface;

namespace corvane {

class TextBlock;

// The three sizes the desktop widget comes in.
enum class WidgetFamily { small, medium, large };

// "small", "medium" or "large".
QString familyName(WidgetFamily family);
// The family of such a name; none for any other text.
std::optional<WidgetFamily> parseFamily(const QString &name);

// What the widget's views say about one brand.
// "58%", or "–" without a forecast.
QString visibilityText(const WidgetSnapshot::Brand &brand);
// The condition's label, or "No forecast yet".
QString conditionLabel(const WidgetSnapshot::Brand &brand);
// The condition whose pictogram is shown: the lowest one without a forecast.
Condition iconCondition(const WidgetSnapshot::Brand &brand);
// A drop of 10 points or more since the check before.
bool isFalling(const WidgetSnapshot::Brand &brand);
// "No change", "▲ 6 on last check" or "▼ 12 on last check".
QString changeText(int change);
// "corvane://brand/" and the identifier in upper case with hyphens.
QUrl brandLink(const QUuid &id);
// What assistive tools call a link to the brand: its name, visibility and condition.
QString linkName(const WidgetSnapshot::Brand &brand);

// A run of the widget's plain text, top-aligned and transparent to the mouse: one line cut with
// "…" when `lines` is 1, else wrapped onto at most `lines` lines (0: as many as its height holds),
// breaking a word that is wider than the run. Line breaks in the data flow on as spaces, and a text
// is cut to its first 2000 characters before it is measured, so a hostile name cannot stall the
// layout (no widget shows more than a few hundred).
TextBlock *makeGlanceText(const QString &text, const QFont &font, DynamicColor colour, int lines = 1, qreal opacity = 1.0);

// The fixed colours of the widget besides the theme's night, cloud and sun.
namespace GlanceColours {
inline constexpr DynamicColor white{qRgb(255, 255, 255)};
inline constexpr DynamicColor paleCloud{qRgb(227, 231, 234)};
inline constexpr DynamicColor slate{qRgb(27, 42, 56)};
} // namespace GlanceColours

// The forecast widget's content for one family: the first brand in the small and medium sizes,
// up to four brands and a fog warning in the large one, and an invitation to open the app when
// the snapshot holds no brand. It draws no background of its own; its texts are for the night
// colour. A click on a linked part emits that brand's link: the whole small and medium widget
// links to its brand, and with `links` on each row of the large widget links to its own. A view
// with a link takes keyboard focus (in the large widget, each linked row in turn), and Return or
// Space opens the focused brand.
class ForecastWidgetView : public QWidget {
    Q_OBJECT
public:
    ForecastWidgetView(WidgetSnapshot snapshot, WidgetFamily family, bool links, QWidget *parent = nullptr);

    const WidgetSnapshot &snapshot() const { return m_snapshot; }
    WidgetFamily family() const { return m_family; }
    bool links() const { return m_links; }

    // The link a click at `pos` opens, if any.
    std::optional<QUrl> linkAt(const QPoint &pos) const;
    // The link Return or Space opens: the focused row's in the large widget, else the first
    // brand's, where it is linked.
    std::optional<QUrl> keyboardLink() const;
    // The link `part` of the view is: the whole small or medium view's, or a large one's linked row's.
    std::optional<QUrl> linkOf(const QWidget *part) const;

    // The room the content of a family has inside the widget's margins.
    static QSize contentSize(WidgetFamily family);
    QSize sizeHint() const override;

signals:
    void linkActivated(const QUrl &url);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    WidgetSnapshot m_snapshot;
    WidgetFamily m_family;
    bool m_links;
    QWidget *m_content = nullptr;
    std::optional<QUrl> m_pressed;
};

// A part of a view as assistive tools see it; when the part is a link (see linkOf), a link named
// for its brand whose press opens it as a click does.
QAccessibleInterface *linkAccessible(QWidget *part);

} // namespace corvane
