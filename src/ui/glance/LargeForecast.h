#pragma once

#include "analysis/WidgetSnapshot.h"

#include <QWidget>

#include <optional>

namespace corvane {

// The large widget: a row for each of the first four brands and the first fog warning of any
// brand, under the day's heading and the time of the latest check. Rows that are links take
// keyboard focus one after the other and carry their brand's name and forecast for assistive tools.
class LargeForecast : public QWidget {
    Q_OBJECT
public:
    LargeForecast(const WidgetSnapshot &snapshot, bool links, QWidget *parent = nullptr);

    static constexpr int maximumRows = 4;

    // The brand of the row at `pos`, when rows are links.
    std::optional<QUuid> linkedBrandAt(const QPoint &pos) const;
    // The brand of the row that has keyboard focus, when rows are links.
    std::optional<QUuid> focusedBrand() const;
    // The brand of `row`, when it is a link.
    std::optional<QUuid> linkedBrandOf(const QWidget *row) const;
    // The first row that takes keyboard focus, if any.
    QWidget *firstLinkedRow() const { return m_links.isEmpty() ? nullptr : m_links.first().first; }

private:
    QList<std::pair<QWidget *, QUuid>> m_links;
};

// "checked " and the hour and minute of the latest check of any brand; empty when none has one.
QString checkedText(const WidgetSnapshot &snapshot);
// The first fog warning of the first brand that has one, as the large widget words it: the title
// ("FOG WARNING · " and the brand upper-cased) and the line; none without fog.
std::optional<std::pair<QString, QString>> fogWarning(const WidgetSnapshot &snapshot);

} // namespace corvane
