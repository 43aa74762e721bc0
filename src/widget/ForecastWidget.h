#pragma once

#include <QString>

// How the desktop widget presents itself to the desktop.
namespace corvane::ForecastWidget {

inline QString kind()
{
    return QStringLiteral("CorvaneForecast");
}

inline QString displayName()
{
    return QStringLiteral("Forecast");
}

inline QString description()
{
    return QStringLiteral("How visible your brands are in AI answers, and where the fog is.");
}

} // namespace corvane::ForecastWidget
