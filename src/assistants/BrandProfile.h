#pragma once

// The draft of a new brand that research gives: what the user would otherwise
// type by hand.

#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

struct BrandProfile {
    QString brand;       // as customers write it; empty only when nothing could be guessed
    QStringList aliases; // never the brand again
    std::optional<QString> summary;
    QStringList competitors; // closest first, never the brand
    QStringList prompts;     // clean prompt lines, " #kind" when the kind is known
    std::optional<QString> source;  // who researched; none on a draft
    std::optional<QString> problem; // what went wrong, when anything did

    // Only a name and the notes: what the user finishes by hand.
    static BrandProfile draft(QString brand, std::optional<QString> problem = std::nullopt)
    {
        BrandProfile p;
        p.brand = std::move(brand);
        p.problem = std::move(problem);
        return p;
    }

    friend bool operator==(const BrandProfile &, const BrandProfile &) = default;
};

} // namespace corvane
