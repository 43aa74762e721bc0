#pragma once

#include <QString>

namespace corvane {

// The weather-like name of a visibility percentage and the pictogram that shows it.
struct Condition {
    QString label;
    QString symbol;

    Condition(QString name, QString pictogram) : label(std::move(name)), symbol(std::move(pictogram)) {}
    // "Clear" above 69, "Mostly clear" above 49, "Hazy" above 29, "Foggy" above 9, else "Dense fog".
    explicit Condition(int visibility);

    friend bool operator==(const Condition &, const Condition &) = default;
};

} // namespace corvane
