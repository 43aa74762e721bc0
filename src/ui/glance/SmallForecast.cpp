/*
 * Stacks a brand's header, the large visibility figure with its condition pictogram, the condition
 * label and, when there is one, the change since the check before. Two expanding spacers, at least
 * 4 high each, share the spare height, one under the header and one under the label. ReadingLine
 * places the figure and pictogram by hand, so the pictogram sits on the figure's baseline at the
 * right edge whatever width the widget has.
 */
#include "ui/glance/SmallForecast.h"

#include "analysis/Bidi.h"
#include "ui/glance/ForecastWidgetView.h"
#include "ui/glance/GlanceFonts.h"
#include "ui/theme/ConditionIcon.h"
#include "ui/theme/TextBlock.h"

#include <QVBoxLayout>

#include <cmath>

namespace corvane {

namespace {

constexpr int valueSpacing = 6;

// The visibility in large figures with the condition's pictogram at the right, both on the
// figures' baseline.
class ReadingLine : public QWidget {
public:
    ReadingLine(TextBlock *value, ConditionIcon *icon, QWidget *parent = nullptr)
        : QWidget(parent), m_value(value), m_icon(icon)
    {
        m_value->setParent(this);
        m_icon->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QSize value = m_value->sizeHint();
        const QSize icon = m_icon->sizeHint();
        // The height allows for the pictogram shifted down by iconTop.
        return QSize(value.width() + valueSpacing + icon.width(), std::max(value.height(), iconTop() + icon.height()));
    }

    // Only the pictogram's width is required; the figure takes whatever is left.
    QSize minimumSizeHint() const override { return QSize(m_icon->sizeHint().width(), sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const QSize icon = m_icon->sizeHint();
        // The pictogram is pinned to the right edge; the figure gets the rest less the spacing,
        // never below zero.
        m_icon->setGeometry(width() - icon.width(), iconTop(), icon.width(), icon.height());
        m_value->setGeometry(0, 0, std::max(0, width() - icon.width() - valueSpacing), m_value->sizeHint().height());
    }

private:
    // A pictogram sits on the baseline like a capital letter: its drawing ends a little above the
    // bottom of its square, so the square reaches just below the baseline.
    int iconTop() const
    {
        const int icon = m_icon->sizeHint().height();
        // A baseline of 38 with a 22-high pictogram gives 38 − 19.8 = 18.2, so the top is 18 and
        // the square ends at 40, 2 below the baseline.
        return int(std::lround(m_value->baseline() - icon * 0.9));
    }

    TextBlock *m_value;
    ConditionIcon *m_icon;
};

} // namespace

SmallForecast::SmallForecast(const WidgetSnapshot::Brand &brand, QWidget *parent) : QWidget(parent)
{
    using namespace GlanceFonts;
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *header = makeGlanceText(isolated(brand.brand) + QStringLiteral(" \u00B7 ") + brand.assistant, Theme::monoFont(10), Theme::cloud);
    header->setObjectName(QStringLiteral("header"));
    stack->addWidget(header);
    // Expanding spacers split the spare height, so the reading sits between header and label
    // rather than at the top.
    stack->addSpacerItem(new QSpacerItem(0, 4, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto *value = makeGlanceText(visibilityText(brand), display(40, 800, -1.5), GlanceColours::white);
    value->setObjectName(QStringLiteral("visibility"));
    value->setMinimumScale(0.7);
    auto *icon = new ConditionIcon(iconCondition(brand), 22, GlanceColours::paleCloud);
    icon->setObjectName(QStringLiteral("condition"));
    stack->addWidget(new ReadingLine(value, icon));

    auto *label = makeGlanceText(conditionLabel(brand), display(14, 650), GlanceColours::white);
    label->setObjectName(QStringLiteral("conditionLabel"));
    stack->addWidget(label);
    stack->addSpacerItem(new QSpacerItem(0, 4, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Only when the snapshot has a change; a falling one is drawn bold in the sun colour, any
    // other in plain cloud.
    if (brand.change) {
        const bool falling = isFalling(brand);
        auto *change = makeGlanceText(changeText(*brand.change), falling ? Theme::monoFont(10, true) : Theme::monoFont(10),
                                      falling ? Theme::sun : Theme::cloud);
        change->setObjectName(QStringLiteral("change"));
        stack->addWidget(change);
    }
}

} // namespace corvane
