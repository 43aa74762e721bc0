#include "NameScanner.h"

#include "Patterns.h"
#include "base/Text.h"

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

struct PreparedNames {
    QReadWriteLock lock;
    QHash<QString, Prepared> cache;
};

PreparedNames &preparedNames()
{
    static PreparedNames names;
    return names;
}

Prepared prepared(const QString &name)
{
    PreparedNames &names = preparedNames();
    {
        QReadLocker locker(&names.lock);
        const auto it = names.cache.constFind(name);
        if (it != names.cache.cend())
            return *it;
    }
    Prepared p;
    p.regex = name.isEmpty() ? std::nullopt : Metrics::regex(name);
    if (p.regex)
        p.fixed = fixedForm(name);
    QWriteLocker locker(&names.lock);
    names.cache.insert(name, p);
    return p;
}

} // namespace

bool NameScanner::hasPrepared(const QString &name)
{
    PreparedNames &names = preparedNames();
    QReadLocker locker(&names.lock);
    return names.cache.contains(name);
}

int NameScanner::add(const QString &name)
{
    // Names come in any length (from sync or import) and a pattern takes time in proportion, a
    // second for a million letters; a name longer than this waits for a text that could hold it,
    // which no answer of ordinary length can.
    constexpr qsizetype preparedAtOnce = 1024;
    if (name.size() > preparedAtOnce) {
        Name n;
        n.name = name;
        n.deferred = true;
        // Each letter or number of the name is a character of its pattern, which takes one of the
        // text's; blanks, hyphens and marks are left out, so the count never passes a match's length.
        for (const QChar unit : name)
            n.shortestText += !unit.isSurrogate() && unit.isLetterOrNumber() ? 1 : 0;
        m_names.append(std::move(n));
        return int(m_names.size()) - 1;
    }
    Prepared p = prepared(name);
    const char first = p.fixed.isEmpty() ? '\0' : p.fixed.front();
    const char second = p.fixed.size() > 1 ? p.fixed.at(1) : '\0';
    Name n{name, std::move(p.regex), std::move(p.fixed), first, second};
    condense(n);
    m_names.append(std::move(n));
    return int(m_names.size()) - 1;
}

void NameScanner::condense(Name &name)
{
    int size = 0;
    quint32 separatorBefore = 0;
    for (const char c : std::as_const(name.fixed)) {
        if (c == '\0') {
            separatorBefore |= quint32(1) << (size & 31);
            continue;
        }
        if (size == int(name.condensed.size()))
            return; // too long: verify() alone
        name.condensed[size] = char16_t(uchar(c));
        name.caseBits[size] = c >= 'a' && c <= 'z' ? 0x20 : 0;
        ++size;
    }
    name.separatorBefore = separatorBefore;
    name.condensedSize = size;
}

NameScanner::Verdict NameScanner::verify(const char16_t *t, qsizetype n, qsizetype at, const QByteArray &fixed)
{
    // The first character is the one at `at`.
    qsizetype j = at + 1;
    for (const char c : QByteArrayView(fixed).sliced(1)) {
        if (c == '\0') {
            if (j < n && (t[j] < 0x80 ? t[j] == u' ' || t[j] == u'-' || (t[j] >= 0x09 && t[j] <= 0x0D)
                                      : !QChar::isSurrogate(t[j]) && isSeparatorCharacter(t[j])))
                ++j;
            continue;
        }
        if (j >= n || foldedAscii(t[j]) != c)
            return Verdict::No;
        ++j;
    }
    return wordBounded(t, n, at, j);
}

NameScanner::Verdict NameScanner::wordBounded(const char16_t *t, qsizetype n, qsizetype at, qsizetype j)
{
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

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx512f,avx512bw"))) NameScanner::Verdict
NameScanner::verifyWide(const char16_t *t, qsizetype n, qsizetype at, const Name &name)
{
    // The text is compared with the name as if no blank or hyphen stood in
    // it; where they differ at a place one may, and one does, it is passed
    // and the compare goes on after it. Letters beyond ASCII (case partners,
    // other blanks) are left to verify().
    const int size = name.condensedSize;
    if (!size)
        return verify(t, n, at, name.fixed);
    quint32 separatorBefore = name.separatorBefore;
    qsizetype j = at;
    int k = 0;
    for (;;) {
        const int wanted = size - k;
        const __mmask32 compared = wanted >= 32 ? ~__mmask32(0) : (__mmask32(1) << wanted) - 1;
        const qsizetype there = n - j;
        // Units beyond the text are read as 0, which no character of the name is.
        const __mmask32 present = there >= 32 ? ~__mmask32(0) : (__mmask32(1) << there) - 1;
        const __m512i text = _mm512_maskz_loadu_epi16(present, t + j);
        const __m512i chars = _mm512_maskz_loadu_epi16(compared, name.condensed.data() + k);
        const __m512i caseBits = _mm512_maskz_loadu_epi16(compared, name.caseBits.data() + k);
        const __mmask32 differ = _mm512_mask_cmpneq_epi16_mask(compared, _mm512_or_si512(text, caseBits), chars);
        if (!differ)
            return wordBounded(t, n, at, j + wanted);
        const int m = __builtin_ctz(differ);
        if (j + m >= n)
            return Verdict::No;
        const char16_t u = t[j + m];
        if (u >= 0x80)
            return verify(t, n, at, name.fixed);
        const bool separator = u == u' ' || u == u'-' || (u >= 0x09 && u <= 0x0D);
        if (!separator || !(separatorBefore >> (k + m) & 1))
            return Verdict::No;
        // One blank or hyphen at this place, no more.
        separatorBefore &= ~(quint32(1) << (k + m));
        j += m + 1;
        k += m;
    }
}
#else
NameScanner::Verdict NameScanner::verifyWide(const char16_t *t, qsizetype n, qsizetype at, const Name &name)
{
    return verify(t, n, at, name.fixed);
}
#endif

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
    // For the vector units: each character repeated over 64 bits, and how the
    // second is compared.
    enum class Second : quint8 { Any, Letter, Exact };
    quint64 firsts[most];
    quint64 seconds[most];
    Second kinds[most];
    int count = 0;
    bool all = false; // more than `most`: every ASCII letter or digit (or case partner)

    void add(Pair pair)
    {
        for (int b = 0; b < count; ++b) {
            if (pairs[b].first == pair.first && pairs[b].second == pair.second)
                return;
        }
        if (count == most) {
            all = true;
            return;
        }
        constexpr quint64 everyByte = 0x0101010101010101;
        pairs[count] = pair;
        firsts[count] = quint64(uchar(pair.first)) * everyByte;
        seconds[count] = quint64(uchar(pair.second)) * everyByte;
        kinds[count] = !pair.second                               ? Second::Any
            : pair.second >= 'a' && pair.second <= 'z'            ? Second::Letter
                                                                  : Second::Exact;
        ++count;
    }
};

// The classes of the 128 ASCII characters for the byte lookups of the VBMI
// pass: a bit for each beginning (the seventh shared by any beyond six),
// and the eighth for ASCII letters and digits.
struct Classes {
    static constexpr quint8 alnum = 0x80;
    // Each beginning with its bit, the tables' makings.
    QVarLengthArray<std::pair<Beginnings::Pair, quint8>, 16> beginnings;
    quint8 anySecond = 0; // the beginnings whose second is not a character
    quint8 live = 0;      // the beginnings still looked for

    static quint8 bit(qsizetype pair) { return quint8(1 << std::min<qsizetype>(pair, 6)); }
    void add(qsizetype pair, Beginnings::Pair beginning)
    {
        beginnings.append({beginning, bit(pair)});
        if (!beginning.second)
            anySecond |= bit(pair);
    }
    // The table of the first characters without any beginning.
    static const quint8 *alnums()
    {
        alignas(64) static const auto table = [] {
            std::array<quint8, 128> a{};
            for (int u = 0; u < 128; ++u)
                a[u] = isAsciiAlnum(char16_t(u)) ? alnum : 0;
            return a;
        }();
        return table.data();
    }
};

// Beginnings and their classes.
struct Starts {
    Beginnings beginnings;
    Classes classes;
};

// Where a name may start in the 64 units from `t` on: one of the beginnings,
// letters in either case (or a case partner of k or s), that no ASCII letter
// or digit precedes. The unit before `t` is read unless `atStart`, and the
// unit after the 64. More places may be given, never fewer.
// Each pass reads what it needs of `Starts` (below).
struct Starts;
using StartsOf64 = quint64 (*)(const char16_t *t, bool atStart, const Starts &starts);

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
// no ASCII character (its own up to U+00FF, 0xFF beyond, 0 from U+8000 on).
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

// The classes' tables, in vector registers for a whole text.
struct VbmiTables {
    __m512i first0, first1, second0, second1;
};

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline quint64
startsOf64Vbmi(const char16_t *t, bool atStart, const Starts &starts, const VbmiTables &tables)
{
    const __m512i v0 = _mm512_loadu_si512(t);
    const __m512i v1 = _mm512_loadu_si512(t + 32);
    // Packing works within each 128-bit lane; the permutation puts the bytes
    // back in order (its masked form: the plain one trips GCC 12's warning of
    // an uninitialized value). Units up to U+00FF stay as they are.
    const __m512i b = _mm512_maskz_permutexvar_epi64(0xFF, _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7),
                                                     _mm512_packus_epi16(v0, v1));
    const char16_t after = t[64];
    // A case partner of k or s in the stretch or just after it (rare): the
    // plain walk. Both are among the units that become 0xFF.
    if (after == kelvinSign || after == longS)
        return startsOf64Plain(t, atStart, starts.beginnings);
    // (Looked for in every stretch: a branch on letters beyond ASCII, common
    // enough in some texts, would be mispredicted often.)
    const __m512i kelvin = _mm512_set1_epi16(short(kelvinSign));
    const __m512i longSs = _mm512_set1_epi16(short(longS));
    if (_mm512_cmpeq_epi16_mask(v0, kelvin) | _mm512_cmpeq_epi16_mask(v0, longSs)
        | _mm512_cmpeq_epi16_mask(v1, kelvin) | _mm512_cmpeq_epi16_mask(v1, longSs))
        return startsOf64Plain(t, atStart, starts.beginnings);
    const __mmask64 ascii = ~_mm512_movepi8_mask(b);
    // Each byte's classes, by its low seven bits; none for a byte beyond ASCII.
    const Classes &classes = starts.classes;
    const __m512i firsts = _mm512_maskz_permutex2var_epi8(ascii, tables.first0, b, tables.first1);
    const __m512i anySecond = _mm512_set1_epi8(char(classes.anySecond));
    const __m512i seconds = _mm512_or_si512(
        _mm512_maskz_permutex2var_epi8(ascii, tables.second0, b, tables.second1), anySecond);
    // The classes of the unit after each: the next byte's, and after the last
    // the one of the unit after the stretch (DEL, of no class, for any beyond ASCII).
    const __m512i afterSeconds = _mm512_or_si512(
        _mm512_permutex2var_epi8(tables.second0, _mm512_set1_epi8(char(after < 0x80 ? after : 0x7F)), tables.second1),
        anySecond);
    const __m512i nextIndex = _mm512_add_epi8(
        _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41,
                        40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17,
                        16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0),
        _mm512_set1_epi8(1));
    const __m512i next = _mm512_permutex2var_epi8(seconds, nextIndex, afterSeconds);
    const quint64 begins =
        _mm512_test_epi8_mask(_mm512_and_si512(firsts, next), _mm512_set1_epi8(char(classes.live)));
    const quint64 alnum = _mm512_movepi8_mask(firsts);
    return begins & ~((alnum << 1) | quint64(!atStart && isAsciiAlnum(t[-1])));
}
#endif

// Hands `candidate` each place of the text where a name may start, as
// `pass` finds them in stretches of 64 units, until it gives true; gives
// whether it did.
template <typename Pass, typename Candidate>
__attribute__((always_inline)) inline bool walk(const char16_t *t, qsizetype n, const Pass &pass,
                                                const Candidate &candidate)
{
    // Stretches of 64 units, each with the unit after it.
    qsizetype i = 0;
    for (; i + 65 <= n; i += 64) {
        quint64 bits = pass(t + i, i == 0);
        while (bits) {
            const int at = __builtin_ctzll(bits);
            bits &= bits - 1;
            if (candidate(i + at))
                return true;
        }
    }
    // The last units (up to 64) by the same pass, from a copy followed by
    // units of no character: the unit before them, then theirs.
    if (i < n) {
        char16_t last[1 + 64 + 1] = {};
        const qsizetype rest = n - i;
        if (i > 0)
            last[0] = t[i - 1];
        std::memcpy(last + 1, t + i, size_t(rest) * sizeof(char16_t));
        quint64 bits = pass(last + 1, i == 0);
        if (rest < 64)
            bits &= (quint64(1) << rest) - 1;
        while (bits) {
            const int at = __builtin_ctzll(bits);
            bits &= bits - 1;
            if (candidate(i + at))
                return true;
        }
    }
    return false;
}

#if defined(__x86_64__) || defined(__i386__)
// Gives a character (a letter in both cases) `bits` in a table of two halves.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline void markVbmi(__m512i &low, __m512i &high, char c,
                                                                            quint8 bits)
{
    const __m512i set = _mm512_set1_epi8(char(bits));
    const auto markOne = [&](uchar u) __attribute__((target("avx512f,avx512bw,avx512vbmi"))) {
        __m512i &half = u < 64 ? low : high;
        half = _mm512_mask_mov_epi8(half, __mmask64(1) << (u & 63), _mm512_or_si512(half, set));
    };
    markOne(uchar(c));
    if (c >= 'a' && c <= 'z')
        markOne(uchar(c - ('a' - 'A')));
}

// The walk of the VBMI pass, its tables made once.
template <typename Candidate>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) bool walkVbmi(const char16_t *t, qsizetype n,
                                                                     const Starts &starts, const Candidate &candidate)
{
    // The tables, made in registers: no narrow stores for wide loads to wait on.
    const Classes &classes = starts.classes;
    VbmiTables tables{_mm512_loadu_si512(Classes::alnums()), _mm512_loadu_si512(Classes::alnums() + 64),
                      _mm512_setzero_si512(), _mm512_setzero_si512()};
    for (const auto &[beginning, bit] : classes.beginnings) {
        markVbmi(tables.first0, tables.first1, beginning.first, bit);
        if (beginning.second)
            markVbmi(tables.second0, tables.second1, beginning.second, bit);
    }
    const auto pass = [&](const char16_t *at, bool atStart) __attribute__((target("avx512f,avx512bw,avx512vbmi"))) {
        return startsOf64Vbmi(at, atStart, starts, tables);
    };
    return walk(t, n, pass, candidate);
}
#endif

std::atomic<NameScanner::VectorUnit> &widestVectorUnit()
{
    static std::atomic<NameScanner::VectorUnit> widest = NameScanner::VectorUnit::Avx512;
    return widest;
}

// The pass of the widest vector unit allowed that the processor has; or
// whether the VBMI pass, reading the classes, is.
std::pair<StartsOf64, bool> startsOf64()
{
    using Unit = NameScanner::VectorUnit;
    const Unit widest = widestVectorUnit();
#if defined(__x86_64__) || defined(__i386__)
    static const bool vbmi = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
        && __builtin_cpu_supports("avx512vbmi");
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (vbmi && widest >= Unit::Avx512)
        return {nullptr, true}; // walkVbmi()
    if (avx2 && widest >= Unit::Avx2)
        return {[](const char16_t *t, bool atStart, const Starts &s) { return startsOf64Avx2(t, atStart, s.beginnings); },
                false};
#endif
    return {[](const char16_t *t, bool atStart, const Starts &s) { return startsOf64Plain(t, atStart, s.beginnings); },
            false};
}

} // namespace

void NameScanner::useVectorUnit(bool use)
{
    useVectorUnit(use ? VectorUnit::Avx512 : VectorUnit::None);
}

void NameScanner::useVectorUnit(VectorUnit widest)
{
    widestVectorUnit() = widest;
}

// One scan of a text: the regex engine's names first, then the fixed ones
// still to be found, in one walk of the text that looks only where a name may
// start. Once a name of the group from `anyFrom` on is found, the group is
// settled.
class NameScanner::Search {
public:
    Search(const QString &text, std::span<std::optional<qsizetype>> offsets, qsizetype anyFrom)
        : m_text(text), m_t(reinterpret_cast<const char16_t *>(text.constData())), m_n(text.size()),
          m_offsets(offsets), m_anyFrom(anyFrom)
    {
    }

    // Asks the engine for the names it decides and keeps the fixed ones
    // still to be found; false when none is.
    bool askEngine(const QList<Name> &names, std::span<const int> wanted)
    {
        for (qsizetype k = 0; k < qsizetype(wanted.size()); ++k) {
            const Name &name = names.at(wanted[k]);
            if (inSettledGroup(k))
                continue;
            if (name.deferred) {
                // Prepared now that a text could hold it; the engine decides it.
                if (m_n < name.shortestText)
                    continue;
                const std::optional<QRegularExpression> regex = prepared(name.name).regex;
                if (!regex)
                    continue;
                m_offsets[k] = engine(*regex, 0);
                m_found |= m_offsets[k].has_value();
                m_groupFound |= k >= m_anyFrom && m_offsets[k];
                continue;
            }
            if (!name.regex)
                continue;
            if (name.fixed.isEmpty()) {
                m_offsets[k] = engine(*name.regex, 0);
                m_found |= m_offsets[k].has_value();
                m_groupFound |= k >= m_anyFrom && m_offsets[k];
            } else {
                m_pending.append(Pending{&name, int(k), -1, 0});
            }
        }
        m_pending.removeIf([&](const Pending &p) { return inSettledGroup(p.k); });
        return !m_pending.isEmpty();
    }

    // Walks the text once for the fixed names still to be found.
    void walkText()
    {
        index();
        const std::pair<StartsOf64, bool> pass = startsOf64();
        m_startsOf = pass.first;
        m_byClasses = pass.second;
        if (m_byClasses) {
            for (qsizetype q = 0; q < m_pairs.size(); ++q)
                m_starts.classes.add(q, m_pairs[q].pair);
        }
        refresh();
        const auto lookHere = [this](qsizetype at) { return candidate(at); };
#if defined(__x86_64__) || defined(__i386__)
        if (m_byClasses) {
            walkVbmi(m_t, m_n, m_starts, lookHere);
            return;
        }
#endif
        walk(m_t, m_n, [this](const char16_t *at, bool atStart) { return m_startsOf(at, atStart, m_starts); },
             lookHere);
    }

    bool found() const { return m_found; }

private:
    // A fixed name still looked for, in its order at `wanted` (the first of a
    // group found at one place is the one that counts).
    struct Pending {
        const Name *name;
        int k;       // at `wanted`, -1 once settled
        int pair;    // in `m_pairs`
        quint8 letter; // in `m_letters`
    };
    struct Letter {
        quint64 names;
        qsizetype left;
    };
    struct Pair {
        Beginnings::Pair pair;
        qsizetype left;
    };

    // The regex engine refuses lone surrogates; it gets the text with each
    // replaced, made only when the engine is asked. The fixed matcher reads a
    // lone surrogate as what it is, a unit of no letter that it leaves to the engine.
    std::optional<qsizetype> engine(const QRegularExpression &re, qsizetype from)
    {
        if (!m_valid)
            m_valid = Metrics::withoutLoneSurrogates(m_text);
        return Metrics::firstMatch(re, *m_valid, from);
    }

    bool inSettledGroup(qsizetype k) const { return m_groupFound && k >= m_anyFrom; }

    // For each first character, the pending names with it (as bits of their
    // place in `m_pending`; beyond 64 names, all are tried) and how many are
    // left; for each beginning, how many names still have it.
    void index()
    {
        m_byBits = m_pending.size() <= 64;
        m_letterOf.fill(0);
        for (qsizetype p = 0; p < m_pending.size(); ++p) {
            const Name &name = *m_pending[p].name;
            quint8 &l = m_letterOf[uchar(name.first)];
            if (!l) {
                m_letters.append(Letter{0, 0});
                l = quint8(m_letters.size());
            }
            m_pending[p].letter = quint8(l - 1);
            Letter &letter = m_letters[l - 1];
            if (m_byBits)
                letter.names |= quint64(1) << p;
            ++letter.left;
            const Beginnings::Pair pair{name.first, name.second};
            qsizetype q = 0;
            while (q < m_pairs.size() && (m_pairs[q].pair.first != pair.first || m_pairs[q].pair.second != pair.second))
                ++q;
            if (q == m_pairs.size())
                m_pairs.append(Pair{pair, 0});
            ++m_pairs[q].left;
            m_pending[p].pair = int(q);
        }
        m_left = m_pending.size();
    }

    // Makes the beginnings again from the names still looked for.
    void refresh()
    {
        Beginnings &beginnings = m_starts.beginnings;
        beginnings.count = 0;
        // The classes' pass falls back on the plain walk at a case partner of
        // k or s (rare): it then looks at every word.
        beginnings.all = m_byClasses;
        m_starts.classes.live = 0;
        for (qsizetype q = 0; q < m_pairs.size(); ++q) {
            if (!m_pairs[q].left)
                continue;
            // The classes' pass reads only which are live.
            if (m_byClasses)
                m_starts.classes.live |= Classes::bit(q);
            else
                beginnings.add(m_pairs[q].pair);
        }
    }

    // The name at `p` in `m_pending` is looked for no more.
    void settle(qsizetype p)
    {
        Letter &letter = m_letters[m_pending[p].letter];
        letter.names &= ~(quint64(m_byBits) << (p & 63));
        --letter.left;
        const int pair = m_pending[p].pair;
        if (--m_pairs[pair].left == 0) {
            // A bit of its own goes at once; the beginnings are made again
            // only for the other passes or a shared bit.
            if (m_byClasses && Classes::bit(pair) != Classes::bit(6))
                m_starts.classes.live &= ~Classes::bit(pair);
            else
                m_stale = true;
        }
        m_pending[p].k = -1;
        --m_left;
    }

    // Whether the name at `p` in `m_pending` is found here.
    __attribute__((always_inline)) void tryAt(qsizetype p, qsizetype at)
    {
        const int k = m_pending[p].k;
        const Name &name = *m_pending[p].name;
        const Verdict verdict = m_byClasses ? verifyWide(m_t, m_n, at, name) : verify(m_t, m_n, at, name.fixed);
        if (verdict == Verdict::No)
            return;
        // Every earlier place was no match, so the engine started here finds the first.
        m_offsets[k] = verdict == Verdict::Yes ? std::optional<qsizetype>(at) : engine(*name.regex, at);
        m_found |= m_offsets[k].has_value();
        settle(p);
        if (k >= m_anyFrom && m_offsets[k] && !m_groupFound) {
            m_groupFound = true;
            for (qsizetype other = 0; other < m_pending.size(); ++other) {
                if (m_pending[other].k >= m_anyFrom)
                    settle(other);
            }
        }
    }

    // A name may start here: true once nothing is left to find. Inlined into
    // the walk, as its hottest step.
    __attribute__((always_inline)) bool candidate(qsizetype at)
    {
        const char c = foldedAscii(m_t[at]);
        const quint8 l = c ? m_letterOf[uchar(c)] : 0;
        if (!l || !m_letters[l - 1].left)
            return false;
        if (m_byBits) {
            // Names settled on the way drop out of the letter's bits.
            for (quint64 names = m_letters[l - 1].names; names; names &= m_letters[l - 1].names) {
                const int p = __builtin_ctzll(names);
                tryAt(p, at);
                names &= names - 1;
            }
        } else {
            for (qsizetype p = 0; p < m_pending.size(); ++p) {
                if (m_pending[p].k >= 0 && m_pending[p].name->first == c)
                    tryAt(p, at);
            }
        }
        if (m_stale) {
            refresh();
            m_stale = false;
        }
        return m_left == 0;
    }

    const QString &m_text;
    const char16_t *const m_t;
    const qsizetype m_n;
    const std::span<std::optional<qsizetype>> m_offsets;
    const qsizetype m_anyFrom;
    std::optional<QString> m_valid;
    bool m_found = false;
    bool m_groupFound = false;
    QVarLengthArray<Pending, 16> m_pending;
    bool m_byBits = false;
    std::array<quint8, 128> m_letterOf; // place in `m_letters`, from 1
    QVarLengthArray<Letter, 16> m_letters;
    QVarLengthArray<Pair, 16> m_pairs;
    qsizetype m_left = 0;
    StartsOf64 m_startsOf = nullptr;
    bool m_byClasses = false;
    Starts m_starts;
    // Whether the beginnings have to be made again.
    bool m_stale = false;
};

bool NameScanner::scan(const QString &text, std::span<const int> wanted,
                       std::span<std::optional<qsizetype>> offsets, qsizetype anyFrom) const
{
    std::fill(offsets.begin(), offsets.end(), std::nullopt);
    Search search(text, offsets, anyFrom);
    if (search.askEngine(m_names, wanted))
        search.walkText();
    return search.found();
}

} // namespace corvane
