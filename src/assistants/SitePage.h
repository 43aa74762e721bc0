#pragma once

// A brand's homepage reduced to what a language model needs: title, site name,
// description, main headings and visible text. The raw HTML is not kept.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace corvane {

struct SitePage {
    QUrl url; // where the page was finally read from
    std::optional<QString> title;
    std::optional<QString> siteName;
    std::optional<QString> description;
    QStringList headings; // h1 and h2, no blanks or repeats by letter case, at most 12
    QString text;         // one line per block, at most 6000 characters

    // An address with no content, to guess a brand from the address alone.
    explicit SitePage(QUrl address = {}) : url(std::move(address)) {}
    // Parsing never fails: whatever the bytes were, the fields are what could be read.
    SitePage(const QString &html, QUrl url);

    // The site name, else the title part that matches the host, else a short
    // title, else the host's first label with a capital; possibly empty.
    QString guessedBrand() const;

    // The page as one block for a language model, cut to `limit` characters:
    // more for a provider, less for the on-device model's smaller context.
    QString digest(int limit) const;
    static constexpr int providerDigestLimit = 5000;
    static constexpr int deviceDigestLimit = 2500;

    // The value of a double- or single-quoted attribute in one tag's attribute text.
    static std::optional<QString> attribute(const QString &name, const QString &tagText);
    // A piece of markup as plain text on one line.
    static QString cleanFragment(const QString &fragment);
    // Numeric character references and a small table of named ones, decoded.
    static QString decodeEntities(const QString &text);
    // The readable text of a whole page, one line per block.
    static QString visibleText(const QString &html);

    friend bool operator==(const SitePage &, const SitePage &) = default;
};

} // namespace corvane
