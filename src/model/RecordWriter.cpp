/*
 * Writes projects as JSON text laid out as Qt's writer lays it out, either into a caller's byte
 * array or in pieces to a device. The Emitter walks each project's fields and appends to the
 * writer's m_out, tracking nesting depth and whether the open container has an element yet.
 * escaped() writes string bodies straight into room reserved beforehand. With a device, the
 * Emitter calls flushIfFull() after each project and run, so the buffer is handed on once it
 * reaches pieceSize; write() then flushes the rest, and after a failed device write no further
 * bytes are offered.
 */
#include "RecordWriter.h"

#include "Project.h"
#include "base/Text.h"

#include <QIODevice>
#include <charconv>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane {

namespace {

// A device is written in pieces of about this size.
constexpr qsizetype pieceSize = 1 << 20;
// An escaped UTF-16 unit takes at most six bytes ("\uXXXX").
constexpr qsizetype widestUnit = 6;

inline char hexDigit(uint u)
{
    // Lower-case hex digit of a value 0 to 15; 11 gives 'b'.
    return char(u < 0xa ? '0' + u : 'a' + u - 0xa);
}

// The JSON string body of `s` as Qt's writer escapes it: quotation mark,
// backslash and control characters escaped, everything else in UTF-8, and a
// surrogate without its partner as a "\u" escape.
char *escaped(const QString &s, char *out)
{
    // QString stores UTF-16 units, read here as char16_t so each unit can be compared and shifted
    // directly.
    const char16_t *src = reinterpret_cast<const char16_t *>(s.constData());
    const char16_t *const end = src + s.size();
    while (src != end) {
#if defined(__SSE2__)
        // Eight plain printable ASCII units at a time.
        while (end - src >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
            // A lane is plain only if its unit is below 0x80, not below 0x20, and neither a
            // quotation mark nor a backslash; units from 0x8000 read as negative in the signed
            // compare but are already ruled out by the 0xFF80 mask.
            const __m128i nonAscii = _mm_and_si128(v, _mm_set1_epi16(short(0xFF80)));
            __m128i special = _mm_cmpeq_epi16(nonAscii, _mm_setzero_si128());
            special = _mm_andnot_si128(_mm_cmplt_epi16(v, _mm_set1_epi16(0x20)), special);
            special = _mm_andnot_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(0x22)), special);
            special = _mm_andnot_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(0x5c)), special);
            // The mask is 0xFFFF only when all eight units (sixteen bytes) are plain; otherwise
            // the loop below handles the unit that stops it.
            if (_mm_movemask_epi8(special) != 0xFFFF)
                break;
            // Packing with saturation is exact here since every unit is below 0x80, and only the
            // low eight bytes are stored.
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(v, v));
            out += 8;
            src += 8;
        }
        if (src == end)
            break;
#endif
        const char16_t u = *src++;
        // Branches follow UTF-8 length: one byte below 0x80, two below 0x800, three outside the
        // surrogate range, four for a valid pair.
        if (u < 0x80) {
            if (u >= 0x20 && u != 0x22 && u != 0x5c) {
                *out++ = char(u);
                continue;
            }
            *out++ = '\\';
            switch (u) {
            case 0x22:
                *out++ = '"';
                break;
            case 0x5c:
                *out++ = '\\';
                break;
            case 0x8:
                *out++ = 'b';
                break;
            case 0xc:
                *out++ = 'f';
                break;
            case 0xa:
                *out++ = 'n';
                break;
            case 0xd:
                *out++ = 'r';
                break;
            case 0x9:
                *out++ = 't';
                break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = hexDigit(u >> 4);
                *out++ = hexDigit(u & 0xf);
            }
        } else if (u < 0x800) {
            *out++ = char(0xc0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3f));
        } else if (u < 0xd800 || u > 0xdfff) {
            *out++ = char(0xe0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3f));
            *out++ = char(0x80 | (u & 0x3f));
        } else if (u < 0xdc00 && src != end && *src >= 0xdc00 && *src <= 0xdfff) {
            const char32_t c = 0x10000 + ((char32_t(u) - 0xd800) << 10) + (char32_t(*src++) - 0xdc00);
            *out++ = char(0xf0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3f));
            *out++ = char(0x80 | ((c >> 6) & 0x3f));
            *out++ = char(0x80 | (c & 0x3f));
        } else {
            *out++ = '\\';
            *out++ = 'u';
            *out++ = hexDigit(u >> 12 & 0x0f);
            *out++ = hexDigit(u >> 8 & 0x0f);
            *out++ = hexDigit(u >> 4 & 0x0f);
            *out++ = hexDigit(u & 0x0f);
        }
    }
    // Points just past the last byte written, so the caller can measure what was added.
    return out;
}

} // namespace

// The structure of the document: containers, members and separators, as Qt
// lays them out.
class RecordWriter::Emitter {
public:
    Emitter(RecordWriter &writer) : m_writer(writer), m_compact(writer.m_layout == Layout::Compact) {}

    void list(const QList<Project> &projects)
    {
        open('[');
        for (const Project &p : projects) {
            element();
            project(p);
            // Flushing between projects keeps the buffer near one piece when writing to a device.
            m_writer.flushIfFull();
        }
        close(']');
        if (!m_compact)
            raw("\n", 1);
    }

    void single(const Project &p)
    {
        project(p);
        if (!m_compact)
            raw("\n", 1);
    }

private:
    // Keys go in sorted order, as in Qt's output, so a new field must be placed in its sorted
    // position; an empty optional leaves its key out entirely.
    void project(const Project &p)
    {
        open('{');
        key("aliases");
        strings(p.aliases);
        key("brand");
        string(p.brand);
        key("competitors");
        strings(p.competitors);
        if (p.country) {
            key("country");
            string(*p.country);
        }
        key("createdAt");
        string(text::formatDate(p.createdAt));
        if (p.editedAt) {
            key("editedAt");
            string(text::formatDate(*p.editedAt));
        }
        key("id");
        uuid(p.id);
        if (p.models) {
            key("models");
            strings(*p.models);
        }
        key("name");
        string(p.name);
        key("prompts");
        open('[');
        for (const Prompt &q : p.prompts) {
            element();
            prompt(q);
        }
        close(']');
        key("runs");
        open('[');
        for (const Run &r : p.runs) {
            element();
            run(r);
            // Flushing after each run bounds the buffer even for a project with many runs.
            m_writer.flushIfFull();
        }
        close(']');
        if (p.samples) {
            key("samples");
            integer(*p.samples);
        }
        if (p.schedule) {
            key("schedule");
            string(*p.schedule);
        }
        if (p.website) {
            key("website");
            string(*p.website);
        }
        close('}');
    }

    void prompt(const Prompt &q)
    {
        open('{');
        key("archived");
        // archived is always written, unlike the optional members elsewhere.
        if (q.archived)
            raw("true", 4);
        else
            raw("false", 5);
        key("id");
        uuid(q.id);
        if (q.tags) {
            key("tags");
            strings(*q.tags);
        }
        key("text");
        string(q.text);
        close('}');
    }

    void run(const Run &r)
    {
        open('{');
        key("answers");
        open('[');
        for (const Answer &a : r.answers) {
            element();
            answer(a);
        }
        close(']');
        key("at");
        string(text::formatDate(r.at));
        key("host");
        string(r.host);
        key("id");
        uuid(r.id);
        key("mode");
        string(r.mode);
        if (r.model) {
            key("model");
            string(*r.model);
        }
        close('}');
    }

    void answer(const Answer &a)
    {
        open('{');
        if (a.brandsNamed) {
            key("brandsNamed");
            strings(*a.brandsNamed);
        }
        if (a.model) {
            key("model");
            string(*a.model);
        }
        key("promptID");
        uuid(a.promptID);
        if (a.sentiment) {
            key("sentiment");
            string(*a.sentiment);
        }
        if (a.sources) {
            key("sources");
            open('[');
            for (const Source &s : *a.sources) {
                element();
                source(s);
            }
            close(']');
        }
        key("text");
        string(a.text);
        close('}');
    }

    void source(const Source &s)
    {
        open('{');
        if (s.title) {
            key("title");
            string(*s.title);
        }
        key("url");
        string(s.url);
        close('}');
    }

    void strings(const QStringList &list)
    {
        open('[');
        for (const QString &s : list) {
            element();
            string(s);
        }
        close(']');
    }

    // Containers: an empty one still takes its line break when indented.
    void open(char bracket)
    {
        // An empty container still gets a line break: an empty list at depth 1 is written as "[\n
        // ]".
        raw(&bracket, 1);
        if (!m_compact)
            raw("\n", 1);
        ++m_depth;
        m_first = true;
    }
    void close(char bracket)
    {
        // The break before the closing bracket comes only if an element was written; otherwise
        // open() already supplied it.
        if (!m_first && !m_compact)
            raw("\n", 1);
        --m_depth;
        indent();
        raw(&bracket, 1);
        // The closed container is itself an element of its parent, so the next sibling needs a
        // separator and the parent's close needs a line break.
        m_first = false;
    }
    // Before each element of a list or member of an object.
    void element()
    {
        // Every element but the first in a container is preceded by a comma, which the indented
        // layout follows with a line break.
        if (!m_first)
            raw(m_compact ? "," : ",\n", m_compact ? 1 : 2);
        m_first = false;
        indent();
    }
    template <qsizetype N> void key(const char (&name)[N])
    {
        element();
        raw("\"", 1);
        // N counts the terminating NUL, hence N - 1; names are copied without escaping, so they
        // must be plain ASCII.
        raw(name, N - 1);
        raw(m_compact ? "\":" : "\": ", m_compact ? 2 : 3);
    }
    void indent()
    {
        if (m_compact)
            return;
        QByteArray &out = m_writer.m_out;
        // Four spaces per nesting level.
        out.append(4 * m_depth, ' ');
    }

    void string(const QString &s)
    {
        QByteArray &out = m_writer.m_out;
        const qsizetype size = out.size();
        // Worst case is six bytes per UTF-16 unit plus two quotes; a pair takes four bytes for two
        // units and any other unit at most three or six, so the room always suffices.
        grow(s.size() * widestUnit + 2);
        // The pointer is taken after grow(), since reserving may move the buffer.
        char *start = out.data() + size;
        char *at = start;
        *at++ = '"';
        at = escaped(s, at);
        *at++ = '"';
        // Trims the room to what was written; "a\"" reserves 14 bytes but keeps 6.
        out.resize(size + (at - start));
    }
    void uuid(const QUuid &id) { string(text::formatUuid(id)); }
    void integer(qint64 n)
    {
        char digits[24];
        // Twenty-four chars hold any qint64; to_chars writes no terminator, so the length comes
        // from result.ptr.
        const auto result = std::to_chars(digits, digits + sizeof digits, n);
        raw(digits, result.ptr - digits);
    }
    void raw(const char *bytes, qsizetype n) { m_writer.m_out.append(bytes, n); }

    // Room for `extra` more bytes past the current size, growing by halves at least.
    void grow(qsizetype extra)
    {
        QByteArray &out = m_writer.m_out;
        const qsizetype needed = out.size() + extra;
        if (out.capacity() < needed)
            out.reserve(std::max(needed, out.capacity() + out.capacity() / 2));
        // Resizing makes the reserved bytes part of the array so escaped() can write into them
        // through data().
        out.resize(needed);
    }

    RecordWriter &m_writer;
    const bool m_compact;
    int m_depth = 0;
    bool m_first = true;
};

RecordWriter::RecordWriter(QByteArray &out, Layout layout) : m_out(out), m_layout(layout) {}

RecordWriter::RecordWriter(QIODevice &device, Layout layout) : m_out(m_own), m_device(&device), m_layout(layout)
{
    // Reserved at two pieces so the overshoot before a flush usually fits without reallocation.
    m_own.reserve(2 * pieceSize);
}

RecordWriter::~RecordWriter() = default;

namespace {
// About the size of a project's JSON text, so a byte array is made large
// enough once instead of growing by copies.
qsizetype estimatedSize(const Project &p)
{
    constexpr qsizetype perAnswer = 160;
    constexpr qsizetype perRun = 200;
    // A project with one run holding two 100-unit answers without sources estimates 1024 + 200 + 2
    // * (160 + 100) = 1744.
    qsizetype size = 1024;
    for (const Run &run : p.runs) {
        size += perRun;
        for (const Answer &a : run.answers)
            size += perAnswer + a.text.size() + (a.sources ? a.sources->size() * perAnswer : 0);
    }
    return size;
}
} // namespace

void RecordWriter::write(const QList<Project> &projects)
{
    // Only a byte array target is reserved up front; a device target reuses its piece-sized
    // buffer.
    if (!m_device) {
        qsizetype size = m_out.size();
        for (const Project &p : projects)
            size += estimatedSize(p);
        m_out.reserve(size);
    }
    Emitter(*this).list(projects);
    // Whatever remains below a piece is written at the end.
    if (m_device)
        flushIfFull(true);
}

void RecordWriter::write(const Project &project)
{
    if (!m_device)
        m_out.reserve(m_out.size() + estimatedSize(project));
    Emitter(*this).single(project);
    if (m_device)
        flushIfFull(true);
}

void RecordWriter::flushIfFull(bool all)
{
    // Nothing happens for a byte array target, or for a device until the buffer reaches a piece,
    // unless all is set.
    if (!m_device || (!all && m_out.size() < pieceSize))
        return;
    // A short write is no failure yet (a full disk takes part of a piece and
    // only then refuses): the rest is offered until the device takes it or
    // refuses, so a failure leaves the system's reason in the device's error.
    for (qsizetype at = 0; m_written && at < m_out.size();) {
        // Offers what is left from at; if a 1 MiB piece is taken 600 KiB at a time, the loop
        // offers the remainder again.
        const qint64 n = m_device->write(m_out.constData() + at, m_out.size() - at);
        if (n <= 0)
            m_written = false;
        else
            at += qsizetype(n);
    }
    // The buffer is emptied even after a failure, so memory stays bounded while the remaining
    // output is discarded.
    m_out.resize(0);
}

} // namespace corvane
