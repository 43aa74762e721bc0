/*
 * Turns the forecast file into widget entries. Every call reads the file again through
 * readSnapshot, which falls back to an empty snapshot stamped now; previews get the built-in
 * sample instead.
 */
#include "widget/ForecastProvider.h"

#include "model/Clock.h"

namespace corvane {

ForecastProvider::ForecastProvider(std::optional<QString> file) : m_file(std::move(file)) {}

ForecastEntry ForecastProvider::placeholder() const
{
    return {Clock::now(), WidgetSnapshot::sample()};
}

ForecastEntry ForecastProvider::snapshot(bool preview) const
{
    // A preview never touches the file.
    if (preview)
        return placeholder();
    const QDateTime date = Clock::now();
    return {date, readSnapshot()};
}

Timeline ForecastProvider::timeline() const
{
    // The entry is dated before the read and the next read counted from after it.
    const QDateTime date = Clock::now();
    ForecastEntry entry{date, readSnapshot()};
    return {{std::move(entry)}, Clock::now().addSecs(reloadInterval)};
}

WidgetSnapshot ForecastProvider::readSnapshot() const
{
    if (!m_file)
        return emptySnapshot();
    // A file that reads as nothing gives the same empty snapshot as having no file at all.
    return WidgetSnapshot::read(*m_file).value_or(emptySnapshot());
}

WidgetSnapshot ForecastProvider::emptySnapshot()
{
    WidgetSnapshot empty;
    // Stamped with the current time, so even an empty snapshot says when it was made.
    empty.generatedAt = Clock::nowWholeSeconds();
    return empty;
}

} // namespace corvane
