#pragma once

// Finds where names first appear in texts, by the whole-word patterns of
// Metrics::regex() and with the same offsets as Metrics::firstMatch() gives.
//
// A name of plain ASCII letters, digits and marks (most brand names) is
// matched by a fixed matcher that walks the text once for all such names,
// looking only where a word starts; the regex engine decides the other names,
// and the rare place where a neighbouring character lies outside the Basic
// Multilingual Plane. The matcher's character rules (letters and digits,
// blanks and hyphens, letter case) are those of the engine under its Unicode
// options, which the tests hold it to character by character.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <span>

namespace corvane {

class NameScanner {
public:
    // One piece of a name's pattern: a user-perceived character, or a place
    // for one optional blank or hyphen.
    struct Piece {
        bool separator = false;
        QString character;
    };
    // The pieces of a name: runs of blanks and hyphens become one place, so
    // does a change from lower to upper case; none at either end.
    static QList<Piece> pieces(const QString &name);

    NameScanner() = default;
    explicit NameScanner(const QStringList &names);

    // Adds a name and gives its index.
    int add(const QString &name);
    int size() const { return int(m_names.size()); }
    const QString &name(int index) const { return m_names.at(index).name; }

    // The first match of each name at `wanted` in `text`, in UTF-16 units, to
    // `offsets` at the same place; none where it does not match (or has no
    // pattern). Throws AppError as Metrics::firstMatch() does when the regex
    // engine gives up.
    //
    // The names at `wanted` from `anyFrom` on are asked only whether any of
    // them matches: once one is found, the others are looked for no more and
    // their offsets may stay empty.
    void firstMatches(const QString &text, std::span<const int> wanted,
                      std::span<std::optional<qsizetype>> offsets, qsizetype anyFrom = -1) const;
    // Whether any of the names at `wanted` matches `text`.
    bool matchesAny(const QString &text, std::span<const int> wanted) const;

    // Whether the process has made the pattern of `name` (or found it makes none). For tests.
    static bool hasPrepared(const QString &name);

    // Whether the vector unit may look for where names start (the widest
    // the processor has); off, a plain walk does. Or the widest one that may.
    // For tests and benchmarks.
    enum class VectorUnit { None, Avx2, Avx512 };
    static void useVectorUnit(bool use);
    static void useVectorUnit(VectorUnit widest);

    // The character rules of the fixed matcher, for units of the Basic
    // Multilingual Plane that are no surrogates.
    // A letter or number: the engine's [\p{L}\p{N}].
    static bool isWordCharacter(char16_t unit);
    // A blank or hyphen: the engine's [\s\-].
    static bool isSeparatorCharacter(char16_t unit);
    // Whether `unit` matches the printable ASCII character `c` when letter case is ignored.
    static bool equalsIgnoringCase(char c, char16_t unit);

private:
    struct Name {
        QString name;
        std::optional<QRegularExpression> regex;
        // The fixed form: the name's characters in lower case, with 0 where a
        // blank or hyphen may stand; empty when the regex engine decides.
        QByteArray fixed;
        // Its first two, the second 0 where a blank or hyphen may stand.
        char first = 0;
        char second = 0;
        // The fixed form without its places of blanks and hyphens, for the
        // vector unit's check: each character, the case bit a letter may
        // differ by, and a bit for each character a blank or hyphen may
        // precede. `condensedSize` is 0 where the form does not fit.
        std::array<char16_t, 32> condensed{};
        std::array<char16_t, 32> caseBits{};
        quint32 separatorBefore = 0;
        int condensedSize = 0;
        // A long name is prepared only once a text comes that could hold it:
        // one with at least as many units as the name has letters and numbers.
        bool deferred = false;
        qsizetype shortestText = 0;
    };
    enum class Verdict { No, Yes, Undecided };
    // Fills in the condensed form of a name from its fixed form.
    static void condense(Name &name);
    // Whether the name of `fixed` is at `at`, where its first character is.
    static Verdict verify(const char16_t *text, qsizetype size, qsizetype at, const QByteArray &fixed);
    // As verify(), by the vector unit's compares of whole stretches where the
    // processor has one.
    static Verdict verifyWide(const char16_t *text, qsizetype size, qsizetype at, const Name &name);
    // Whether the match from `at` to `end` stands alone: no letter or number on either side.
    static Verdict wordBounded(const char16_t *text, qsizetype size, qsizetype at, qsizetype end);
    class Search;
    // As firstMatches(); gives whether any name was found.
    bool scan(const QString &text, std::span<const int> wanted, std::span<std::optional<qsizetype>> offsets,
              qsizetype anyFrom) const;

    QList<Name> m_names;
};

} // namespace corvane
