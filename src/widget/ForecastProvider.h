#pragma once

#include "analysis/WidgetSnapshot.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// One state of the widget: the forecast as read at `date`.
struct ForecastEntry {
    QDateTime date;
    WidgetSnapshot snapshot;
};

// What the widget shows until it asks again: its entries and when to read anew.
struct Timeline {
    QList<ForecastEntry> entries;
    QDateTime reloadAfter;
};

// Reads the forecast the app leaves in the shared folder. Nothing is kept between reads: every
// request reads the file anew, and a file that is missing, unreadable, too large or not a
// snapshot gives the empty snapshot, so the widget shows its invitation and recovers on its own
// once the app writes a good file.
class ForecastProvider {
public:
    // Reads `file`; none stands for a system without the shared folder.
    explicit ForecastProvider(std::optional<QString> file = WidgetSnapshot::fileURL());

    const std::optional<QString> &file() const { return m_file; }

    // The sample forecast, for previews.
    ForecastEntry placeholder() const;
    // An entry now: the sample for a preview, else the file's forecast.
    ForecastEntry snapshot(bool preview) const;
    // One entry now from the file, to be read again reloadInterval seconds after the read.
    Timeline timeline() const;

    // The file's forecast, or the empty snapshot.
    WidgetSnapshot readSnapshot() const;
    // No brands, made now.
    static WidgetSnapshot emptySnapshot();

    static constexpr qint64 reloadInterval = 1800;

private:
    std::optional<QString> m_file;
};

} // namespace corvane
