/*
 * Sets a SmallForecast at the fixed readingWidth on the left, a one-pixel rule, and a column that
 * takes the rest of the width. The column shows a heading, then up to three fog warnings of the
 * brand, each its prompt with an optional line of the names seen instead, or one sentence saying
 * there are none.
 */
#include "ui/glance/MediumForecast.h"

#include "analysis/Bidi.h"
#include "ui/glance/ForecastWidgetView.h"
#include "ui/glance/GlanceFonts.h"
#include "ui/glance/SmallForecast.h"
#include "ui/theme/TextBlock.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

namespace {

// A hairline from top to bottom in faint white.
class Rule : public QWidget {
public:
    Rule()
    {
        setFixedWidth(1);
        // Expanding vertically so the rule runs the full height of the row.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), GlanceColours::white.color(0.14));
    }
};

} // namespace

MediumForecast::MediumForecast(const WidgetSnapshot::Brand &brand, QWidget *parent) : QWidget(parent)
{
    using namespace GlanceFonts;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    auto *reading = new SmallForecast(brand);
    reading->setFixedWidth(readingWidth);
    row->addWidget(reading);
    row->addWidget(new Rule);

    auto *column = new QVBoxLayout;
    column->setSpacing(7);
    row->addLayout(column, 1);
    auto *title = makeGlanceText(QStringLiteral("FOG WARNINGS"), Theme::monoFont(10, true), Theme::cloud);
    title->setObjectName(QStringLiteral("fogTitle"));
    column->addWidget(title);
    // Only without fog; the loop below then adds nothing.
    if (brand.fog.isEmpty()) {
        auto *none = makeGlanceText(QStringLiteral("None. Every prompt names ") + isolated(brand.brand) + QLatin1Char('.'), caption(),
                                    GlanceColours::white, 0, 0.85);
        none->setObjectName(QStringLiteral("noFog"));
        column->addWidget(none);
    }
    // At most the first three warnings; further ones are not shown.
    for (const WidgetSnapshot::Fog &fog : brand.fog.mid(0, 3)) {
        auto *entry = new QVBoxLayout;
        entry->setSpacing(1);
        auto *prompt = makeGlanceText(fog.prompt, captionSemibold(), GlanceColours::white);
        prompt->setObjectName(QStringLiteral("fogPrompt"));
        entry->addWidget(prompt);
        // The "Visible instead" line only when other names were seen.
        if (!fog.instead.isEmpty()) {
            QStringList names;
            for (const QString &name : fog.instead)
                names.append(isolated(name));
            auto *instead = makeGlanceText(QStringLiteral("Visible instead: ") + names.join(QStringLiteral(", ")), Theme::monoFont(9),
                                           Theme::cloud);
            instead->setObjectName(QStringLiteral("fogInstead"));
            entry->addWidget(instead);
        }
        column->addLayout(entry);
    }
    // The stretch keeps the entries at the top of the column.
    column->addStretch(1);
}

} // namespace corvane
