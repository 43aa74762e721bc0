/*
 * Lays out the widget's empty state: the mark above one wrapping line of invitation, held at the
 * top by a stretch.
 */
#include "ui/glance/EmptyForecast.h"

#include "ui/glance/ForecastWidgetView.h"
#include "ui/glance/GlanceFonts.h"
#include "ui/theme/CorvaneMark.h"
#include "ui/theme/TextBlock.h"

#include <QVBoxLayout>

namespace corvane {

EmptyForecast::EmptyForecast(QWidget *parent) : QWidget(parent)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(new CorvaneMark(34, GlanceColours::slate), 0, Qt::AlignLeft);
    // A lines value of 0 lets the text wrap onto as many lines as its height holds.
    auto *text = makeGlanceText(message(), GlanceFonts::display(15, 650), GlanceColours::white, 0);
    // The object name lets the message be found among the children by name.
    text->setObjectName(QStringLiteral("message"));
    stack->addWidget(text);
    stack->addStretch(1);
}

QString EmptyForecast::message()
{
    return QStringLiteral("Open Corvane to start a forecast.");
}

} // namespace corvane
