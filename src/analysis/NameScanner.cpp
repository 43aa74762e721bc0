#include "NameScanner.h"

#include "Metrics.h"
#include "model/Text.h"

#include <QHash>
#include <QReadWriteLock>
#include <QVarLengthArray>
#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace corvane {

namespace {

// Letter-case partners outside ASCII: KELVIN SIGN for k, LATIN SMALL LETTER LONG S for s.
constexpr char16_t kelvinSign = 0x212A;
constexpr char16_t longS = 0x017F;

inline bool isAsciiAlnum(char16_t u)
{
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

inline char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// The lower-case ASCII character a unit matches when case is ignored, or 0.
inline char foldedAscii(char16_t u)
{
    if (u < 0x80)
        return asciiLower(char(u));
    if (u == kelvinSign)
        return 'k';
    if (u == longS)
        return 's';
    return 0;
}

// Whether a neighbour of a match is a letter or number; none when the
// regex engine has to tell (a character outside the Basic Multilingual Plane).
inline std::optional<bool> isWord(char16_t u)
{
    if (u < 0x80)
        return isAsciiAlnum(u);
    if (QChar::isSurrogate(u))
        return std::nullopt;
    return NameScanner::isWordCharacter(u);
}

// Every run of white space (the separator's own class) and every hyphen in a
// name is one separator, so no literal next to a separator can match what the
// separator matches: a name such as "a \t \t" cannot make the matcher try
// every way of sharing the blanks out.
bool isSeparatorCharacterSequence(const QString &character)
{
    static const QRegularExpression blanksOrHyphens(
        QRegularExpression::anchoredPattern(QStringLiteral("[\\s\\-]+")),
        QRegularExpression::UseUnicodePropertiesOption);
    return blanksOrHyphens.match(character).hasMatch();
}

} // namespace

bool NameScanner::isWordCharacter(char16_t unit)
{
    return QChar::isLetterOrNumber(char32_t(unit));
}

bool NameScanner::isSeparatorCharacter(char16_t unit)
{
    // The engine's blanks: its horizontal and vertical spaces (the line
    // controls, the next-line control and the Mongolian vowel separator
    // among them) and every separator character.
    if (unit == u'-' || (unit >= 0x09 && unit <= 0x0D) || unit == 0x85 || unit == 0x180E)
        return true;
    switch (QChar::category(char32_t(unit))) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

bool NameScanner::equalsIgnoringCase(char c, char16_t unit)
{
    return foldedAscii(unit) == asciiLower(c);
}

QList<NameScanner::Piece> NameScanner::pieces(const QString &name)
{
    QList<Piece> out;
    bool endsWithSeparator = false;
    QString previous;
    for (const QString &character : text::graphemes(name)) {
        if (isSeparatorCharacterSequence(character)) {
            if (!out.isEmpty() && !endsWithSeparator) {
                out.append(Piece{true, {}});
                endsWithSeparator = true;
            }
        } else {
            if (!previous.isEmpty() && !endsWithSeparator && text::isLowercase(previous)
                && text::isUppercase(character)) {
                out.append(Piece{true, {}});
            }
            out.append(Piece{false, character});
            endsWithSeparator = false;
        }
        previous = character;
    }
    if (endsWithSeparator)
        out.removeLast();
    return out;
}

NameScanner::NameScanner(const QStringList &names)
{
    for (const QString &name : names)
        add(name);
}

namespace {

// The fixed form of a name: its printable ASCII characters in lower case and
// 0 for each place of a blank or hyphen, starting with a letter or digit;
// empty for any other name.
QByteArray fixedForm(const QString &name)
{
    QByteArray fixed;
    for (const NameScanner::Piece &piece : NameScanner::pieces(name)) {
        if (piece.separator) {
            fixed.append('\0');
            continue;
        }
        const char16_t c = piece.character.size() == 1 ? piece.character.at(0).unicode() : 0;
        if (c < 0x21 || c > 0x7E)
            return {};
        fixed.append(asciiLower(char(c)));
    }
    if (!fixed.isEmpty() && !isAsciiAlnum(char16_t(fixed.front())))
        return {};
    return fixed;
}

// Names come back with every report, so each is prepared once per process.
struct Prepared {
    std::optional<QRegularExpression> regex;
    QByteArray fixed;
};

Prepared prepared(const QString &name)
{
    static QReadWriteLock lock;
    static QHash<QString, Prepared> cache;
    {
        QReadLocker locker(&lock);
        const auto it = cache.constFind(name);
        if (it != cache.cend())
            return *it;
    }
    Prepared p;
    p.regex = name.isEmpty() ? std::nullopt : Metrics::regex(name);
    if (p.regex)
        p.fixed = fixedForm(name);
    QWriteLocker locker(&lock);
    cache.insert(name, p);
    return p;
}

} // namespace

int NameScanner::add(const QString &name)
{
    Prepared p = prepared(name);
    m_names.append(Name{name, std::move(p.regex), std::move(p.fixed)});
    return int(m_names.size()) - 1;
}

NameScanner::Verdict NameScanner::verify(const char16_t *t, qsizetype n, qsizetype at, const QByteArray &fixed)
{
    qsizetype j = at;
    for (const char c : fixed) {
        if (c == '\0') {
            if (j < n && !QChar::isSurrogate(t[j]) && isSeparatorCharacter(t[j]))
                ++j;
            continue;
        }
        if (j >= n || foldedAscii(t[j]) != c)
            return Verdict::No;
        ++j;
    }
    if (j < n) {
        const auto word = isWord(t[j]);
        if (!word)
            return Verdict::Undecided;
        if (*word)
            return Verdict::No;
    }
    if (at > 0) {
        const auto word = isWord(t[at - 1]);
        if (!word)
            return Verdict::Undecided;
        if (*word)
            return Verdict::No;
    }
    return Verdict::Yes;
}

void NameScanner::firstMatches(const QString &text, std::span<const int> wanted,
                               std::span<std::optional<qsizetype>> offsets, qsizetype anyFrom) const
{
    scan(text, wanted, offsets, anyFrom < 0 ? qsizetype(wanted.size()) : anyFrom);
}

bool NameScanner::matchesAny(const QString &text, std::span<const int> wanted) const
{
    QVarLengthArray<std::optional<qsizetype>, 16> offsets(wanted.size());
    return scan(text, wanted, offsets, 0);
}

namespace {

// The beginnings of the names still looked for: each a first character and,
// for a name whose second piece is a character too, that second one.
struct Beginnings {
    static constexpr int most = 8;
    struct Pair {
        char first;  // lower-case ASCII letter or digit
        char second; // lower-case printable ASCII, or 0 for any
    };
    Pair pairs[most];
    int count = 0;
    bool all = false; // more than `most`: every ASCII letter or digit (or case partner)
};

// Where a name may start in the 64 units from `t` on: one of the beginnings,
// letters in either case (or a case partner of k or s), that no ASCII letter
// or digit precedes. The unit before `t` is read unless `atStart`, and the
// unit after the 64.
using StartsOf64 = quint64 (*)(const char16_t *t, bool atStart, const Beginnings &beginnings);

quint64 startsOf64Plain(const char16_t *t, bool atStart, const Beginnings &beginnings)
{
    quint64 bits = 0;
    for (int i = 0; i < 64; ++i) {
        if ((i || !atStart) && isAsciiAlnum(t[i - 1]))
            continue;
        const char c = foldedAscii(t[i]);
        if (!c)
            continue;
        bool begins = beginnings.all && isAsciiAlnum(char16_t(c));
        for (int p = 0; p < beginnings.count && !begins; ++p) {
            const Beginnings::Pair &pair = beginnings.pairs[p];
            begins = c == pair.first && (!pair.second || foldedAscii(t[i + 1]) == pair.second);
        }
        if (begins)
            bits |= quint64(1) << i;
    }
    return bits;
}

#if defined(__x86_64__) || defined(__i386__)
// 32 units from `t` on as bytes: ASCII as it is, any other unit as a byte of
// no ASCII character (0xFF, or 0 from U+8000 on).
__attribute__((target("avx2"))) inline __m256i bytesOf32(const char16_t *t)
{
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(t));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(t + 16));
    // Packing works within each half; the permutation puts the bytes back in order.
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8);
}

// Bytes that are ASCII letters or digits (compared as signed bytes: none
// from 0x80 on is either).
__attribute__((target("avx2"))) inline __m256i asciiAlnum256(__m256i b)
{
    const __m256i digit = _mm256_and_si256(_mm256_cmpgt_epi8(b, _mm256_set1_epi8('0' - 1)),
                                           _mm256_cmpgt_epi8(_mm256_set1_epi8('9' + 1), b));
    const __m256i lower = _mm256_or_si256(b, _mm256_set1_epi8(0x20));
    const __m256i letter = _mm256_and_si256(_mm256_cmpgt_epi8(lower, _mm256_set1_epi8('a' - 1)),
                                            _mm256_cmpgt_epi8(_mm256_set1_epi8('z' + 1), lower));
    return _mm256_or_si256(digit, letter);
}

__attribute__((target("avx2"))) quint64 startsOf64Avx2(const char16_t *t, bool atStart,
                                                         const Beginnings &beginnings)
{
    // A case partner of k or s in the stretch or just after it (rare): the plain walk.
    const __m256i kelvin = _mm256_set1_epi16(short(kelvinSign));
    const __m256i longSs = _mm256_set1_epi16(short(longS));
    __m256i partners = _mm256_setzero_si256();
    for (int block = 0; block < 4; ++block) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(t + block * 16));
        partners = _mm256_or_si256(partners, _mm256_or_si256(_mm256_cmpeq_epi16(v, kelvin), _mm256_cmpeq_epi16(v, longSs)));
    }
    if (!_mm256_testz_si256(partners, partners) || t[64] == kelvinSign || t[64] == longS)
        return startsOf64Plain(t, atStart, beginnings);

    __m256i firsts[Beginnings::most];
    __m256i seconds[Beginnings::most];
    for (int p = 0; p < beginnings.count; ++p) {
        firsts[p] = _mm256_set1_epi8(beginnings.pairs[p].first);
        seconds[p] = _mm256_set1_epi8(beginnings.pairs[p].second);
    }
    const __m256i caseBit = _mm256_set1_epi8(0x20);
    quint64 bits = 0;
    for (int half = 0; half < 2; ++half) {
        const char16_t *at = t + half * 32;
        const __m256i b = bytesOf32(at);
        // The unit before each; at the very start of the text, nothing.
        __m256i previous;
        if (half == 0 && atStart) {
            char16_t shifted[32] = {};
            std::memcpy(shifted + 1, at, 31 * sizeof(char16_t));
            previous = bytesOf32(shifted);
        } else {
            previous = bytesOf32(at - 1);
        }
        const __m256i next = bytesOf32(at + 1);
        const __m256i lower = _mm256_or_si256(b, caseBit);
        const __m256i nextLower = _mm256_or_si256(next, caseBit);
        __m256i any;
        if (beginnings.all) {
            any = asciiAlnum256(b);
        } else {
            any = _mm256_setzero_si256();
            for (int p = 0; p < beginnings.count; ++p) {
                __m256i eq = _mm256_cmpeq_epi8(lower, firsts[p]);
                // A letter in either case; any other character as it is.
                const char second = beginnings.pairs[p].second;
                if (second >= 'a' && second <= 'z')
                    eq = _mm256_and_si256(eq, _mm256_cmpeq_epi8(nextLower, seconds[p]));
                else if (second)
                    eq = _mm256_and_si256(eq, _mm256_cmpeq_epi8(next, seconds[p]));
                any = _mm256_or_si256(any, eq);
            }
        }
        const __m256i starts = _mm256_andnot_si256(asciiAlnum256(previous), any);
        bits |= quint64(quint32(_mm256_movemask_epi8(starts))) << (half * 32);
    }
    return bits;
}
#endif

std::atomic<bool> &vectorUnitAllowed()
{
    static std::atomic<bool> allowed = true;
    return allowed;
}

StartsOf64 startsOf64()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && vectorUnitAllowed())
        return startsOf64Avx2;
#endif
    return startsOf64Plain;
}

} // namespace

void NameScanner::useVectorUnit(bool use)
{
    vectorUnitAllowed() = use;
}

bool NameScanner::scan(const QString &text, std::span<const int> wanted,
                       std::span<std::optional<qsizetype>> offsets, qsizetype anyFrom) const
{
    std::fill(offsets.begin(), offsets.end(), std::nullopt);
    // The regex engine refuses lone surrogates; it gets the text with each
    // replaced, made only when the engine is asked. The fixed matcher reads a
    // lone surrogate as what it is, a unit of no letter that it leaves to the engine.
    std::optional<QString> valid;
    const auto engine = [&](const QRegularExpression &re, qsizetype from) {
        if (!valid)
            valid = Metrics::withoutLoneSurrogates(text);
        return Metrics::firstMatch(re, *valid, from);
    };

    // The regex engine's names first; then the fixed ones, still to be found.
    // Once a name of the group from `anyFrom` on is found, the group is settled.
    bool found = false;
    bool groupFound = false;
    const auto inSettledGroup = [&](qsizetype k) { return groupFound && k >= anyFrom; };
    QVarLengthArray<int, 16> pending;
    for (qsizetype k = 0; k < qsizetype(wanted.size()); ++k) {
        const Name &name = m_names.at(wanted[k]);
        if (!name.regex || inSettledGroup(k))
            continue;
        if (name.fixed.isEmpty()) {
            offsets[k] = engine(*name.regex, 0);
            found |= offsets[k].has_value();
            groupFound |= k >= anyFrom && offsets[k];
        } else {
            pending.append(int(k));
        }
    }
    pending.removeIf(inSettledGroup);
    if (pending.isEmpty())
        return found;

    const char16_t *t = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();

    // For each first character, the pending names (as bits of their place
    // in `pending`) that start with it; and the beginnings for the vector unit.
    std::array<quint32, 128> startingWith{};
    QVarLengthArray<char, 32> letters;
    Beginnings beginnings;
    // Up to 32 names at once are picked by those bits; more are all tried.
    const bool byBits = pending.size() <= 32;
    const auto refresh = [&] {
        for (const char c : letters)
            startingWith[uchar(c)] = 0;
        letters.clear();
        beginnings = Beginnings{};
        for (qsizetype p = 0; p < pending.size(); ++p) {
            const QByteArray &fixed = m_names.at(wanted[pending[p]]).fixed;
            const char c = fixed.front();
            if (!letters.contains(c))
                letters.append(c);
            if (byBits)
                startingWith[uchar(c)] |= quint32(1) << p;
            const Beginnings::Pair pair{c, fixed.size() > 1 ? fixed.at(1) : '\0'};
            bool known = false;
            for (int b = 0; b < beginnings.count && !known; ++b)
                known = beginnings.pairs[b].first == pair.first && beginnings.pairs[b].second == pair.second;
            if (known)
                continue;
            if (beginnings.count == Beginnings::most)
                beginnings.all = true;
            else
                beginnings.pairs[beginnings.count++] = pair;
        }
    };
    refresh();

    // A name may start here: true once nothing is left to find.
    const auto candidate = [&](qsizetype at) {
        const char c = foldedAscii(t[at]);
        if (!c || !letters.contains(c))
            return false;
        const quint32 names = startingWith[uchar(c)];
        bool settled = false;
        for (qsizetype p = 0; p < pending.size(); ++p) {
            if (byBits && !(names >> p & 1))
                continue;
            const int k = pending[p];
            const Name &name = m_names.at(wanted[k]);
            if (name.fixed.front() != c || inSettledGroup(k))
                continue;
            const Verdict verdict = verify(t, n, at, name.fixed);
            if (verdict == Verdict::No)
                continue;
            // Every earlier place was no match, so the engine started here finds the first.
            offsets[k] = verdict == Verdict::Yes ? std::optional<qsizetype>(at) : engine(*name.regex, at);
            found |= offsets[k].has_value();
            groupFound |= k >= anyFrom && offsets[k];
            pending[p] = -1;
            settled = true;
        }
        if (settled) {
            pending.removeIf([&](int k) { return k < 0 || inSettledGroup(k); });
            refresh();
        }
        return pending.isEmpty();
    };

    // Stretches of 64 units, each with the unit after it.
    const StartsOf64 starts = startsOf64();
    qsizetype i = 0;
    for (; i + 65 <= n; i += 64) {
        quint64 bits = starts(t + i, i == 0, beginnings);
        while (bits) {
            const int at = __builtin_ctzll(bits);
            bits &= bits - 1;
            if (candidate(i + at))
                return found;
        }
    }
    for (; i < n; ++i) {
        const char c = foldedAscii(t[i]);
        if (c && letters.contains(c) && (i == 0 || !isAsciiAlnum(t[i - 1])) && candidate(i))
            return found;
    }
    return found;
}

} // namespace corvane
