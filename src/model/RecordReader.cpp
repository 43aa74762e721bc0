#include "RecordReader.h"

#include "base/Text.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane::RecordReader {

namespace {

// Thrown to leave the fast path; the caller then reads the text the general way.
struct GiveUp {};

[[noreturn]] void giveUp()
{
    throw GiveUp{};
}

// Texts up to this many bytes are shared between their repeats (names,
// sentiments, models, addresses): a year of checks repeats them thousands of times.
constexpr qsizetype sharedUpTo = 64;
// Values under unknown keys are skipped down to this depth; deeper ones are
// left to the general reader.
constexpr int deepestSkipped = 64;

// Whether a key is the given one.
template <qsizetype N> inline bool is(QByteArrayView key, const char (&word)[N])
{
    return key.size() == N - 1 && std::memcmp(key.data(), word, N - 1) == 0;
}

// A string token: the bytes between its quotation marks, and whether they
// hold only ASCII and no escape.
struct Raw {
    const uchar *begin;
    const uchar *end;
    bool plain;
    QByteArrayView bytes() const { return QByteArrayView(begin, end - begin); }
};

inline int hexValue(uchar c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

inline bool isContinuation(uchar c)
{
    return (c & 0xC0) == 0x80;
}

// Code points that are no characters; some readers refuse them, so they are
// left to the general reader.
inline bool isNonCharacter(char32_t c)
{
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

// Whether two short runs of bytes are the same, in a few fixed-size reads that
// stay inside both: a call to the library costs more than the comparison.
inline bool sameBytes(const char *a, const char *b, qsizetype n)
{
    const auto same = [&]<typename Word>(Word, qsizetype at) {
        Word x;
        Word y;
        std::memcpy(&x, a + at, sizeof(Word));
        std::memcpy(&y, b + at, sizeof(Word));
        return x == y;
    };
    if (n >= 8) {
        for (qsizetype at = 0; at + 8 < n; at += 8) {
            if (!same(quint64(), at))
                return false;
        }
        return same(quint64(), n - 8);
    }
    if (n >= 4)
        return same(quint32(), 0) && same(quint32(), n - 4);
    return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

// The texts shared between their repeats, by their bytes: a small open table
// with a cheap hash, as the lookups come once for every short text read.
class SharedTexts {
public:
    const QString *find(QByteArrayView bytes, quint64 hash) const
    {
        if (m_slots.empty())
            return nullptr;
        for (size_t i = hash & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            const Slot &slot = m_slots[i];
            if (!slot.bytes.data())
                return nullptr;
            if (slot.hash == hash && slot.bytes.size() == bytes.size()
                && sameBytes(slot.bytes.data(), bytes.data(), bytes.size()))
                return &slot.text;
        }
    }

    void insert(QByteArrayView bytes, quint64 hash, const QString &text)
    {
        // At most half full.
        if (2 * (m_used + 1) > m_slots.size())
            grow();
        place(Slot{hash, bytes, text});
        ++m_used;
    }

    static quint64 hash(QByteArrayView bytes)
    {
        constexpr quint64 mix = 0x9E3779B97F4A7C15ull;
        quint64 h = quint64(bytes.size()) * mix;
        const char *p = bytes.data();
        qsizetype left = bytes.size();
        for (; left >= 8; left -= 8, p += 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            h = (h ^ word) * mix;
            h ^= h >> 29;
        }
        if (left > 0) {
            // The last bytes in one or two fixed-size reads, without a copy of varying length.
            quint64 word = 0;
            if (bytes.size() >= 8) {
                std::memcpy(&word, bytes.data() + bytes.size() - 8, 8);
            } else if (left >= 4) {
                quint32 first;
                quint32 last;
                std::memcpy(&first, p, 4);
                std::memcpy(&last, p + left - 4, 4);
                word = quint64(first) << 32 | last;
            } else {
                word = quint64(uchar(p[0])) << 16 | quint64(uchar(p[left / 2])) << 8 | uchar(p[left - 1]);
            }
            h = (h ^ word) * mix;
            h ^= h >> 29;
        }
        return h;
    }

private:
    struct Slot {
        quint64 hash = 0;
        QByteArrayView bytes; // none for a free slot
        QString text;
    };

    void place(Slot slot)
    {
        size_t i = slot.hash & (m_slots.size() - 1);
        while (m_slots[i].bytes.data())
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = std::move(slot);
    }

    void grow()
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(std::max<size_t>(64, m_slots.size() * 2)));
        for (Slot &slot : old) {
            if (slot.bytes.data())
                place(std::move(slot));
        }
    }

    std::vector<Slot> m_slots;
    size_t m_used = 0;
};

class Parser {
public:
    explicit Parser(QByteArrayView json, const ReadUpTo *readUpTo = nullptr,
                    std::vector<std::optional<bool>> *answersRepaired = nullptr, const QSet<QUuid> *passOver = nullptr)
        : m_begin(reinterpret_cast<const uchar *>(json.data())), m_p(m_begin), m_end(m_p + json.size()),
          m_readUpTo(readUpTo && *readUpTo ? readUpTo : nullptr), m_answersRepaired(answersRepaired),
          m_passOver(passOver)
    {
        // The general reader takes a byte-order mark and documents of any size
        // its parser holds; such rarities are left to it.
        if (json.size() > INT_MAX || (json.size() >= 3 && m_p[0] == 0xEF && m_p[1] == 0xBB && m_p[2] == 0xBF))
            giveUp();
    }

    QList<Project> projects()
    {
        QList<Project> out;
        array([&] {
            if (!passedOver())
                out.append(project());
        });
        atEnd();
        return out;
    }

    Project single()
    {
        Project p = project();
        atEnd();
        return p;
    }

private:
    // --- Records -----------------------------------------------------------

    // Whether the record ahead is a project to pass over, by an id that comes before its runs (as
    // in every written file), and then passes it, checked only as JSON. Any other is left to
    // project(), which reads it whole.
    bool passedOver()
    {
        if (!m_passOver)
            return false;
        space();
        const uchar *const record = m_p;
        bool pass = false;
        if (take('{')) {
            while (next('"')) {
                const Raw key = raw();
                if (!key.plain || !take(':') || is(key.bytes(), "runs"))
                    break;
                if (is(key.bytes(), "id")) {
                    pass = m_passOver->contains(uuid());
                    break;
                }
                skipValue(0);
                if (!take(','))
                    break;
            }
        }
        m_p = record;
        if (pass)
            skipValue(0);
        return pass;
    }

    Project project()
    {
        Project p;
        Seen seen;
        bool answersChanged = false;
        std::optional<bool> repaired;
        object([&](QByteArrayView key) {
            if (is(key, "id")) {
                seen.mark(0);
                p.id = uuid();
            } else if (is(key, "name")) {
                seen.mark(1);
                p.name = string();
            } else if (is(key, "brand")) {
                seen.mark(2);
                p.brand = string();
            } else if (is(key, "aliases")) {
                seen.mark(3);
                p.aliases = strings();
            } else if (is(key, "competitors")) {
                seen.mark(4);
                p.competitors = strings();
            } else if (is(key, "prompts")) {
                seen.mark(5);
                array([&] { p.prompts.append(prompt()); });
            } else if (is(key, "runs")) {
                seen.mark(6);
                // Each run repaired as soon as it is read, while its texts
                // are still in the cache, once the brand's names are known
                // (as in every written file, whose keys come in order).
                std::optional<RunRepair> repair;
                if (m_answersRepaired && seen.has(2) && seen.has(3))
                    repair.emplace(QStringList{p.brand} + p.aliases);
                array([&] {
                    Run r = run();
                    if (repair)
                        answersChanged |= repair->repair(r);
                    p.runs.append(std::move(r));
                    if (m_readUpTo)
                        (*m_readUpTo)(m_p - m_begin);
                });
                if (repair)
                    repaired = answersChanged;
            } else if (is(key, "createdAt")) {
                seen.mark(7);
                p.createdAt = date();
            } else if (is(key, "website")) {
                seen.mark(8);
                if (!null())
                    p.website = string();
            } else if (is(key, "country")) {
                seen.mark(9);
                if (!null())
                    p.country = string();
            } else if (is(key, "schedule")) {
                seen.mark(10);
                if (!null())
                    p.schedule = string();
            } else if (is(key, "samples")) {
                seen.mark(11);
                if (!null())
                    p.samples = integer();
            } else if (is(key, "models")) {
                seen.mark(12);
                if (!null())
                    p.models = strings();
            } else if (is(key, "editedAt")) {
                seen.mark(13);
                if (!null())
                    p.editedAt = date();
            } else {
                skipValue(0);
            }
        });
        seen.require(8);
        if (m_answersRepaired)
            m_answersRepaired->push_back(repaired);
        return p;
    }

    Prompt prompt()
    {
        Prompt q;
        Seen seen;
        object([&](QByteArrayView key) {
            if (is(key, "id")) {
                seen.mark(0);
                q.id = uuid();
            } else if (is(key, "text")) {
                seen.mark(1);
                q.text = string();
            } else if (is(key, "archived")) {
                seen.mark(2);
                q.archived = boolean();
            } else if (is(key, "tags")) {
                seen.mark(3);
                if (!null())
                    q.tags = strings();
            } else {
                skipValue(0);
            }
        });
        seen.require(3);
        return q;
    }

    Run run()
    {
        Run r;
        Seen seen;
        object([&](QByteArrayView key) {
            if (is(key, "id")) {
                seen.mark(0);
                r.id = uuid();
            } else if (is(key, "at")) {
                seen.mark(1);
                r.at = date();
            } else if (is(key, "host")) {
                seen.mark(2);
                r.host = string();
            } else if (is(key, "mode")) {
                seen.mark(3);
                r.mode = string();
            } else if (is(key, "answers")) {
                seen.mark(4);
                array([&] { m_answers.push_back(answer()); });
                r.answers = taken<Answer>(m_answers);
            } else if (is(key, "model")) {
                seen.mark(5);
                if (!null())
                    r.model = string();
            } else {
                skipValue(0);
            }
        });
        seen.require(5);
        return r;
    }

    Answer answer()
    {
        Answer a;
        Seen seen;
        object([&](QByteArrayView key) {
            if (is(key, "promptID")) {
                seen.mark(0);
                a.promptID = uuid();
            } else if (is(key, "text")) {
                seen.mark(1);
                a.text = string();
            } else if (is(key, "sources")) {
                seen.mark(2);
                if (!null()) {
                    array([&] { m_sources.push_back(source()); });
                    a.sources = taken<Source>(m_sources);
                }
            } else if (is(key, "sentiment")) {
                seen.mark(3);
                if (!null())
                    a.sentiment = string();
            } else if (is(key, "brandsNamed")) {
                seen.mark(4);
                if (!null())
                    a.brandsNamed = strings();
            } else if (is(key, "model")) {
                seen.mark(5);
                if (!null())
                    a.model = string();
            } else {
                skipValue(0);
            }
        });
        seen.require(2);
        return a;
    }

    Source source()
    {
        Source s;
        Seen seen;
        object([&](QByteArrayView key) {
            if (is(key, "url")) {
                seen.mark(0);
                s.url = string();
            } else if (is(key, "title")) {
                seen.mark(1);
                if (!null())
                    s.title = string();
            } else {
                skipValue(0);
            }
        });
        seen.require(1);
        return s;
    }

    // The keys met in one object, by their place in its record's list, whose
    // required keys come first. A key given twice is left to the general
    // reader, which keeps the last one.
    struct Seen {
        quint32 bits = 0;
        void mark(int key)
        {
            if (bits & (1u << key))
                giveUp();
            bits |= 1u << key;
        }
        bool has(int key) const { return bits & (1u << key); }
        void require(int count) const
        {
            const quint32 all = (1u << count) - 1;
            if ((bits & all) != all)
                giveUp();
        }
    };

    // --- Values ------------------------------------------------------------

    QString string()
    {
        space();
        if (m_p == m_end || *m_p != '"')
            giveUp();
        return decode(raw());
    }

    QStringList strings()
    {
        array([&] { m_strings.push_back(string()); });
        return taken<QString>(m_strings);
    }

    // The elements gathered in `scratch` as a list of their number, which
    // `scratch` keeps room for: a list grown one by one would move them again
    // and again.
    template <typename T> static QList<T> taken(std::vector<T> &scratch)
    {
        QList<T> out;
        if (!scratch.empty()) {
            out.reserve(qsizetype(scratch.size()));
            for (T &element : scratch)
                out.append(std::move(element));
            scratch.clear();
        }
        return out;
    }

    QUuid uuid()
    {
        space();
        if (m_p == m_end || *m_p != '"')
            giveUp();
        const Raw r = raw();
        // The answers of one prompt follow each other: the last identifier read often comes again.
        if (m_lastUuidBytes.size() == r.end - r.begin && !m_lastUuidBytes.isEmpty()
            && sameBytes(m_lastUuidBytes.data(), r.bytes().data(), m_lastUuidBytes.size()))
            return m_lastUuid;
        const auto id = !r.plain ? text::parseUuid(decode(r)) : text::parseUuid(r.bytes());
        if (!id)
            giveUp();
        m_lastUuidBytes = r.bytes();
        m_lastUuid = *id;
        return *id;
    }

    QDateTime date()
    {
        space();
        if (m_p == m_end || *m_p != '"')
            giveUp();
        const Raw r = raw();
        const auto d = !r.plain ? text::parseDate(decode(r)) : text::parseDate(r.bytes());
        if (!d)
            giveUp();
        return *d;
    }

    bool boolean()
    {
        space();
        if (literal("true"))
            return true;
        if (literal("false"))
            return false;
        giveUp();
    }

    // A whole number of at most 15 digits, which every reader holds exactly;
    // fractions, exponents and longer numbers are left to the general reader.
    qint64 integer()
    {
        space();
        const bool negative = m_p != m_end && *m_p == '-';
        if (negative)
            ++m_p;
        const uchar *digits = m_p;
        constexpr qsizetype mostDigits = 15;
        qint64 n = 0;
        while (m_p != m_end && *m_p >= '0' && *m_p <= '9') {
            // Stop before a longer number could overflow; the general reader takes it.
            if (m_p - digits == mostDigits)
                giveUp();
            n = n * 10 + (*m_p++ - '0');
        }
        const qsizetype count = m_p - digits;
        if (count == 0 || (count > 1 && *digits == '0') || m_p == m_end)
            giveUp();
        const uchar next = *m_p;
        if (!(next == ',' || next == '}' || next == ']' || next == ' ' || next == '\n' || next == '\r'
              || next == '\t'))
            giveUp();
        return negative ? -n : n;
    }

    bool null()
    {
        space();
        return literal("null");
    }

    template <qsizetype N> bool literal(const char (&word)[N])
    {
        if (m_end - m_p < N - 1 || std::memcmp(m_p, word, N - 1) != 0)
            return false;
        m_p += N - 1;
        return true;
    }

    // --- Structure ---------------------------------------------------------

    static bool isSpace(uchar c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

    // Most tokens follow the one before without a blank: that case is
    // decided inline, where the position stays in a register.
    void space()
    {
        if (m_p != m_end && isSpace(*m_p))
            blanks();
    }

    // At a blank: passes it and the blanks after it.
    [[gnu::noinline]] void blanks()
    {
        ++m_p;
        // The one blank after a colon.
        if (m_p != m_end && !isSpace(*m_p))
            return;
#if defined(__SSE2__)
        // The indentation of a written file, up to 48 bytes deep, in one step:
        // a loop that stopped after one, two or three steps of sixteen would
        // guess wrong at almost every line. Only spaces are passed here; any
        // other blank is passed one by one.
        const auto spaces = [](const uchar *at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
            return quint64(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')))));
        };
        while (m_end - m_p >= 48) {
            const quint64 other = ~(spaces(m_p) | spaces(m_p + 16) << 16 | spaces(m_p + 32) << 32) & 0xFFFFFFFFFFFFull;
            if (!other) {
                m_p += 48;
                continue;
            }
            m_p += __builtin_ctzll(other);
            if (!isSpace(*m_p))
                return;
            ++m_p;
        }
#endif
        while (m_p != m_end && isSpace(*m_p))
            ++m_p;
    }

    bool take(uchar c)
    {
        space();
        if (m_p != m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }

    // Whether `c` comes after the blanks ahead, which it leaves for the reader of its token.
    bool next(uchar c)
    {
        space();
        return m_p != m_end && *m_p == c;
    }

    void expect(uchar c)
    {
        if (!take(c))
            giveUp();
    }

    void atEnd()
    {
        space();
        if (m_p != m_end)
            giveUp();
    }

    // Calls onMember(key) with the parser before each member's value, which it reads.
    template <typename OnMember> void object(OnMember onMember)
    {
        expect('{');
        if (take('}'))
            return;
        for (;;) {
            space();
            if (m_p == m_end || *m_p != '"')
                giveUp();
            const Raw key = raw();
            // Our keys are plain ASCII: a key of other letters is skipped, once
            // checked; an escape might spell one of ours and is left to the
            // general reader.
            if (!key.plain) {
                if (std::memchr(key.begin, '\\', key.end - key.begin))
                    giveUp();
                validate(key);
                expect(':');
                skipValue(0);
            } else {
                expect(':');
                onMember(key.bytes());
            }
            if (take(','))
                continue;
            if (take('}'))
                return;
            giveUp();
        }
    }

    template <typename OnElement> void array(OnElement onElement)
    {
        expect('[');
        if (take(']'))
            return;
        for (;;) {
            onElement();
            if (take(','))
                continue;
            if (take(']'))
                return;
            giveUp();
        }
    }

    void skipValue(int depth)
    {
        if (depth > deepestSkipped)
            giveUp();
        space();
        if (m_p == m_end)
            giveUp();
        switch (*m_p) {
        case '"':
            validate(raw());
            return;
        case '{':
            ++m_p;
            if (take('}'))
                return;
            for (;;) {
                space();
                if (m_p == m_end || *m_p != '"')
                    giveUp();
                validate(raw());
                expect(':');
                skipValue(depth + 1);
                if (take(','))
                    continue;
                if (take('}'))
                    return;
                giveUp();
            }
        case '[':
            ++m_p;
            if (take(']'))
                return;
            for (;;) {
                skipValue(depth + 1);
                if (take(','))
                    continue;
                if (take(']'))
                    return;
                giveUp();
            }
        case 't':
        case 'f':
            boolean();
            return;
        case 'n':
            if (!literal("null"))
                giveUp();
            return;
        default:
            integer();
            return;
        }
    }

    // --- Strings -----------------------------------------------------------

    // At an opening quotation mark: the string's bytes, up to the quotation
    // mark that ends it.
    Raw raw()
    {
        const uchar *begin = ++m_p;
        const uchar *at = begin;
        // Backslashes and bytes of other characters seen before the end.
        unsigned special = 0;
        for (;;) {
            const uchar *q = nullptr;
#if defined(__SSE2__)
            // Most strings are short (keys, names, addresses): their first
            // bytes are looked at sixteen at a time, inline.
            for (int step = 0; step < 4 && m_end - at >= 16; ++step) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
                const unsigned quotes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
                const unsigned others = unsigned(_mm_movemask_epi8(v) | _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
                if (quotes) {
                    // Only what stands before the quotation mark counts.
                    special |= others & ((quotes & (0u - quotes)) - 1);
                    q = at + __builtin_ctz(quotes);
                    break;
                }
                special |= others;
                at += 16;
            }
            // Near the end of the document the rest is looked at byte by byte:
            // a key there must still be known plain.
            const qsizetype oneByOne = m_end - at < 64 ? m_end - at : 0;
#else
            // Without a vector unit the first bytes are looked at one by one.
            const qsizetype oneByOne = std::min<qsizetype>(m_end - at, 64);
#endif
            if (!q && oneByOne > 0) {
                const uchar *const stop = at + oneByOne;
                for (; at != stop && *at != '"'; ++at)
                    special |= *at == '\\' || *at >= 0x80;
                if (at != stop)
                    q = at;
                else if (at == m_end)
                    giveUp();
            }
            if (!q) {
                // Longer text: the library's search, which takes larger steps.
                // What it passes over is not looked at, so the string counts
                // as not plain (never one of the keys, which are short).
                special = 1;
                q = static_cast<const uchar *>(std::memchr(at, '"', m_end - at));
                if (!q)
                    giveUp();
            }
            // Escaped when an odd number of backslashes stands before it.
            qsizetype slashes = 0;
            while (q - slashes > begin && q[-1 - slashes] == '\\')
                ++slashes;
            if (slashes % 2 == 0) {
                m_p = q + 1;
                // A string that ends the document is left to the general reader.
                if (m_p == m_end)
                    giveUp();
                return Raw{begin, q, special == 0};
            }
            special = 1;
            at = q + 1;
        }
    }

    void validate(const Raw &r)
    {
        if (!r.plain)
            convert<false>(r, nullptr);
    }

    QString decode(const Raw &r)
    {
        const qsizetype size = r.end - r.begin;
        if (size == 0)
            return QStringLiteral("");
        const bool share = size <= sharedUpTo;
        const quint64 hash = share ? SharedTexts::hash(r.bytes()) : 0;
        if (share) {
            if (const QString *known = m_shared.find(r.bytes(), hash))
                return *known;
        }
        // Never more UTF-16 units than bytes.
        QString s(size, Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(s.data());
        const qsizetype units = convert<true>(r, out) - out;
        s.truncate(units);
        if (share)
            m_shared.insert(r.bytes(), hash, s);
        return s;
    }

    // Checks the string's bytes as the general reader would, and with `write`
    // also gives their UTF-16 form from `out` on; returns the end of what was written.
    template <bool write> char16_t *convert(const Raw &r, char16_t *out)
    {
        const uchar *p = r.begin;
        const uchar *const end = r.end;
        while (p != end) {
#if defined(__SSE2__)
            plainStretch<write>(p, end, out);
            if (p == end)
                break;
#endif
            const uchar c = *p;
            if (c < 0x80 && c != '\\') {
                if constexpr (write)
                    *out++ = c;
                ++p;
                continue;
            }
            if (c == '\\')
                escape<write>(p, end, out);
            else
                utf8Sequence<write>(p, end, out);
        }
        return out;
    }

#if defined(__SSE2__)
    // Sixteen bytes of ASCII without a backslash at a time, up to the first
    // other byte. All sixteen are written out even when fewer are plain: no
    // more units than bytes are ever written, so they fit, and what follows the
    // plain ones is written over.
    template <bool write>
    __attribute__((always_inline)) static void plainStretch(const uchar *&p, const uchar *end, char16_t *&out)
    {
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const int special = _mm_movemask_epi8(v) | _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
            if constexpr (write) {
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(v, zero));
            }
            if (special != 0) {
                const int plain = __builtin_ctz(unsigned(special));
                if constexpr (write)
                    out += plain;
                p += plain;
                return;
            }
            if constexpr (write)
                out += 16;
            p += 16;
        }
    }
#endif

    // The escape at `p`, a backslash: JSON's own, never an escaped surrogate.
    template <bool write>
    __attribute__((always_inline)) static void escape(const uchar *&p, const uchar *end, char16_t *&out)
    {
        if (end - p < 2)
            giveUp();
        char16_t unit = 0;
        switch (p[1]) {
        case '"':
            unit = u'"';
            break;
        case '\\':
            unit = u'\\';
            break;
        case '/':
            unit = u'/';
            break;
        case 'b':
            unit = 0x8;
            break;
        case 'f':
            unit = 0xc;
            break;
        case 'n':
            unit = 0xa;
            break;
        case 'r':
            unit = 0xd;
            break;
        case 't':
            unit = 0x9;
            break;
        case 'u': {
            if (end - p < 6)
                giveUp();
            char32_t value = 0;
            for (int i = 2; i < 6; ++i) {
                const int h = hexValue(p[i]);
                if (h < 0)
                    giveUp();
                value = value << 4 | char32_t(h);
            }
            // Escaped surrogates are left to the general reader.
            if (value >= 0xD800 && value <= 0xDFFF)
                giveUp();
            unit = char16_t(value);
            p += 4;
            break;
        }
        default:
            giveUp();
        }
        p += 2;
        if constexpr (write)
            *out++ = unit;
    }

    // A sequence of UTF-8 at `p`: the shortest form of a scalar value only.
    template <bool write>
    __attribute__((always_inline)) static void utf8Sequence(const uchar *&p, const uchar *end, char16_t *&out)
    {
        const uchar c = *p;
        char32_t cp;
        qsizetype length;
        if (c < 0xC2) {
            giveUp();
        } else if (c < 0xE0) {
            length = 2;
            cp = c & 0x1F;
        } else if (c < 0xF0) {
            length = 3;
            cp = c & 0x0F;
        } else if (c < 0xF5) {
            length = 4;
            cp = c & 0x07;
        } else {
            giveUp();
        }
        if (end - p < length)
            giveUp();
        for (qsizetype i = 1; i < length; ++i) {
            if (!isContinuation(p[i]))
                giveUp();
            cp = cp << 6 | (p[i] & 0x3F);
        }
        if ((length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))
            || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || isNonCharacter(cp))
            giveUp();
        p += length;
        if constexpr (write) {
            if (cp < 0x10000) {
                *out++ = char16_t(cp);
            } else {
                *out++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
                *out++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
            }
        }
    }

    const uchar *const m_begin;
    const uchar *m_p;
    const uchar *const m_end;
    const ReadUpTo *const m_readUpTo;
    std::vector<std::optional<bool>> *const m_answersRepaired;
    const QSet<QUuid> *const m_passOver;
    SharedTexts m_shared;
    QByteArrayView m_lastUuidBytes;
    QUuid m_lastUuid;
    // Where the elements of a list are gathered while it is read.
    std::vector<QString> m_strings;
    std::vector<Answer> m_answers;
    std::vector<Source> m_sources;
};

} // namespace

std::optional<QList<Project>> projects(QByteArrayView json, const ReadUpTo &readUpTo,
                                      std::vector<std::optional<bool>> *answersRepaired)
{
    if (answersRepaired)
        answersRepaired->clear();
    try {
        return Parser(json, &readUpTo, answersRepaired).projects();
    } catch (const GiveUp &) {
        if (answersRepaired)
            answersRepaired->clear();
        return std::nullopt;
    }
}

std::optional<QList<Project>> projectsExcept(QByteArrayView json, const QSet<QUuid> &passOver)
{
    try {
        return Parser(json, nullptr, nullptr, &passOver).projects();
    } catch (const GiveUp &) {
        return std::nullopt;
    }
}

std::optional<Project> project(QByteArrayView json)
{
    try {
        return Parser(json).single();
    } catch (const GiveUp &) {
        return std::nullopt;
    }
}

} // namespace corvane::RecordReader
