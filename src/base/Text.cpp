#include "Text.h"

#include <QHashFunctions>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTimeZone>
#include <algorithm>
#include <unicode/uchar.h>

namespace corvane::text {

QString canonical(const QString &s)
{
    return s.normalized(QString::NormalizationForm_C);
}

bool equal(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    // Equal texts decompose alike, and no character decomposes into more than eighteen: a text
    // more than that many times as long as the other, at two units a character, is never equal
    // to it. A short name held against a long one then reads neither through.
    constexpr qsizetype mostUnitsPerUnit = 2 * 18;
    if (std::max(a.size(), b.size()) > mostUnitsPerUnit * std::min(a.size(), b.size()))
        return false;
    return canonical(a) == canonical(b);
}

bool equal(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!equal(a[i], b[i]))
            return false;
    }
    return true;
}

bool contains(const QStringList &list, const QString &s)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const QString &item) { return equal(item, s); });
}

size_t hash(const QString &s, size_t seed)
{
    return qHash(canonical(s), seed);
}

namespace {
// Maps UTF-16 units so that their order matches code-point order: surrogates
// (U+D800..U+DFFF) encode code points above every BMP unit from U+E000 on.
inline char16_t codePointKey(char16_t u)
{
    if (u >= 0xD800)
        return u >= 0xE000 ? char16_t(u - 0x800) : char16_t(u + 0x2000);
    return u;
}
} // namespace

int compare(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const QChar *pa = a.constData();
    const QChar *pb = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ua = pa[i].unicode();
        const char16_t ub = pb[i].unicode();
        if (ua != ub)
            return codePointKey(ua) < codePointKey(ub) ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

void sort(QStringList &list)
{
    std::stable_sort(list.begin(), list.end(), less);
}

QString folded(const QString &s)
{
    const QString decomposed = s.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const auto cat = c.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining
            || cat == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    return out.toCaseFolded().normalized(QString::NormalizationForm_C);
}

qsizetype graphemeCount(const QString &s)
{
    if (s.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString graphemePrefix(const QString &s, qsizetype count)
{
    if (count <= 0)
        return QString();
    // The boundaries are found in a window of the text's start, widened while it holds too few: a
    // short prefix of a long text costs as much as the prefix. A boundary inside the window is one
    // of the whole text too, as a boundary depends only on what comes before it and the character
    // after it; the window's own end is not, unless it is the text's.
    for (qsizetype window = std::min(s.size(), 2 * count + 16);; window = std::min(s.size(), 2 * window)) {
        const bool whole = window == s.size();
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s.constData(), window);
        qsizetype seen = 0;
        qsizetype pos = 0;
        while (seen < count) {
            pos = finder.toNextBoundary();
            if (pos == -1 || (pos == window && !whole))
                break;
            ++seen;
        }
        if (seen == count)
            return s.left(pos);
        if (whole)
            return s;
    }
}

QString truncated(const QString &s, qsizetype count)
{
    const QString prefix = graphemePrefix(s, count);
    return prefix.size() < s.size() ? prefix + QChar(0x2026) : s;
}

QStringList graphemes(const QString &s)
{
    QStringList out;
    if (s.isEmpty())
        return out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype start = 0;
    qsizetype end;
    while ((end = finder.toNextBoundary()) != -1) {
        out.append(s.mid(start, end - start));
        start = end;
    }
    return out;
}

namespace {
// Qt knows only the general categories (Ll, Lu); the Lowercase and Uppercase
// properties also hold letters such as U+00AA or the circled capitals.
bool hasCase(QStringView character, UProperty property)
{
    if (character.isEmpty())
        return false;
    const QList<uint> points = character.toUcs4();
    if (points.size() == 1)
        return u_hasBinaryProperty(UChar32(points.first()), property);
    const QString s = character.toString();
    if (property == UCHAR_LOWERCASE)
        return s.toLower() == s && s.toUpper() != s;
    return s.toUpper() == s && s.toLower() != s;
}
} // namespace

bool isLowercase(QStringView character)
{
    return hasCase(character, UCHAR_LOWERCASE);
}

bool isUppercase(QStringView character)
{
    return hasCase(character, UCHAR_UPPERCASE);
}

bool isAlphabeticOrNumeric(char32_t codePoint)
{
    const auto c = UChar32(codePoint);
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

QString trimmedBlanks(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.mid(begin, end - begin).toString();
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QString withLineBreaksAs(const QString &s, QChar replacement)
{
    if (std::none_of(s.cbegin(), s.cend(), isLineBreak))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (!isLineBreak(s[i]))
            out += s[i];
        else if (s[i] != u'\r' || i + 1 == s.size() || s[i + 1] != u'\n')
            out += replacement;
    }
    return out;
}

namespace {
// The years a date of four digits can name.
constexpr int firstYear = 1;
constexpr int lastYear = 9999;
} // namespace

QDateTime wholeSeconds(const QDateTime &date)
{
    if (!date.isValid())
        return date;
    const qint64 ms = date.toMSecsSinceEpoch();
    // Floor, so an instant before 1970 also drops to the whole second below.
    const qint64 secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
}

namespace {
// Julian day of 1970-01-01, where the seconds since the epoch start.
constexpr qint64 epochJulianDay = 2440588;
constexpr qint64 secondsPerDay = 86400;
constexpr qint64 msecsPerSecond = 1000;

inline int digit(char16_t c)
{
    return c >= u'0' && c <= u'9' ? int(c - u'0') : -1;
}

// The number written by `count` decimal digits at `s`, or -1.
template <typename Char> int decimal(const Char *s, int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const int d = digit(char16_t(s[i]));
        if (d < 0)
            return -1;
        n = n * 10 + d;
    }
    return n;
}

// The form every date of ours is written in, "2026-10-01T00:00:00Z", read
// without the general pattern. Returns false when the text has another shape
// (the general reader decides then); `out` holds what the general reader
// would give for this shape, none for an impossible day or time.
template <typename Char> bool readWrittenDate(const Char *s, qsizetype size, std::optional<QDateTime> &out)
{
    constexpr qsizetype length = 20;
    if (size != length || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' || s[19] != 'Z')
        return false;
    const int year = decimal(s, 4);
    const int month = decimal(s + 5, 2);
    const int day = decimal(s + 8, 2);
    const int hour = decimal(s + 11, 2);
    const int minute = decimal(s + 14, 2);
    const int second = decimal(s + 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return false;
    out.reset();
    // Four digits and a valid day keep the year within 1...9999.
    if (!QDate::isValid(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return true;
    const qint64 days = QDate(year, month, day).toJulianDay() - epochJulianDay;
    const qint64 seconds = days * secondsPerDay + hour * 3600 + minute * 60 + second;
    out = QDateTime::fromMSecsSinceEpoch(seconds * msecsPerSecond, Qt::UTC);
    return true;
}

inline int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Eight, four, four, four and twelve hexadecimal digits with hyphens between,
// in either case.
template <typename Char> std::optional<QUuid> readUuid(const Char *s, qsizetype size)
{
    constexpr qsizetype uuidLength = 36;
    if (size != uuidLength || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-')
        return std::nullopt;
    uchar bytes[16];
    qsizetype at = 0;
    for (uchar &byte : bytes) {
        if (at == 8 || at == 13 || at == 18 || at == 23)
            ++at;
        const int high = hexDigit(char16_t(s[at]));
        const int low = hexDigit(char16_t(s[at + 1]));
        if (high < 0 || low < 0)
            return std::nullopt;
        byte = uchar(high << 4 | low);
        at += 2;
    }
    return QUuid(uint(bytes[0]) << 24 | uint(bytes[1]) << 16 | uint(bytes[2]) << 8 | bytes[3],
                 ushort(bytes[4] << 8 | bytes[5]), ushort(bytes[6] << 8 | bytes[7]), bytes[8], bytes[9], bytes[10],
                 bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
}
} // namespace

QString formatDate(const QDateTime &date)
{
    const QDateTime whole = wholeSeconds(date);
    if (whole.isValid()) {
        const qint64 seconds = whole.toMSecsSinceEpoch() / msecsPerSecond;
        const qint64 days = seconds >= 0 ? seconds / secondsPerDay : -((-seconds + secondsPerDay - 1) / secondsPerDay);
        const qint64 ofDay = seconds - days * secondsPerDay;
        const QDate day = QDate::fromJulianDay(days + epochJulianDay);
        if (day.year() >= firstYear && day.year() <= lastYear) {
            const int fields[] = {day.year(), day.month(), day.day(), int(ofDay / 3600), int(ofDay / 60 % 60),
                                  int(ofDay % 60)};
            char16_t out[20] = {u'0', u'0', u'0', u'0', u'-', u'0', u'0', u'-', u'0', u'0',
                                u'T', u'0', u'0', u':', u'0', u'0', u':', u'0', u'0', u'Z'};
            const int ends[] = {4, 7, 10, 13, 16, 19};
            for (int f = 0; f < 6; ++f) {
                int v = fields[f];
                for (int i = ends[f] - 1; v > 0; --i, v /= 10)
                    out[i] = char16_t(u'0' + v % 10);
            }
            return QString(reinterpret_cast<const QChar *>(out), 20);
        }
    }
    return whole.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

std::optional<QDateTime> parseDate(const QString &s)
{
    std::optional<QDateTime> written;
    if (readWrittenDate(reinterpret_cast<const char16_t *>(s.constData()), s.size(), written))
        return written;
    return parseDateByPattern(s);
}

std::optional<QDateTime> parseDate(QByteArrayView utf8)
{
    std::optional<QDateTime> written;
    if (readWrittenDate(utf8.data(), utf8.size(), written))
        return written;
    return parseDateByPattern(QString::fromUtf8(utf8));
}

std::optional<QDateTime> parseDateByPattern(const QString &s)
{
    // "\\z", not "$": "$" also matches before a final line feed.
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,9}))?"
        "(?:(Z)|([+-])(\\d{2}):?(\\d{2}))\\z"));
    const auto m = pattern.match(s);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.captured(6).toInt();
    if (!day.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    int ms = 0;
    if (m.hasCaptured(7))
        ms = m.captured(7).left(3).leftJustified(3, u'0').toInt();
    int offset = 0;
    if (!m.hasCaptured(8)) {
        const int oh = m.captured(10).toInt();
        const int om = m.captured(11).toInt();
        if (oh > 23 || om > 59)
            return std::nullopt;
        offset = (oh * 3600 + om * 60) * (m.captured(9) == u"-" ? -1 : 1);
    }
    const QDateTime utc = QDateTime(day, QTime(hour, minute, second, ms), Qt::UTC).addSecs(-offset);
    // An offset can carry a date past the four-digit years, where it could be
    // read but not written back in a form that reads again.
    if (utc.date().year() < firstYear || utc.date().year() > lastYear)
        return std::nullopt;
    return utc;
}

QString formatUuid(const QUuid &id)
{
    static constexpr char16_t hex[] = u"0123456789ABCDEF";
    const uchar bytes[16] = {uchar(id.data1 >> 24), uchar(id.data1 >> 16), uchar(id.data1 >> 8), uchar(id.data1),
                             uchar(id.data2 >> 8),  uchar(id.data2),       uchar(id.data3 >> 8), uchar(id.data3),
                             id.data4[0], id.data4[1], id.data4[2], id.data4[3],
                             id.data4[4], id.data4[5], id.data4[6], id.data4[7]};
    char16_t out[36];
    qsizetype at = 0;
    for (qsizetype i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out[at++] = u'-';
        const uchar b = bytes[i];
        out[at++] = hex[b >> 4];
        out[at++] = hex[b & 0xF];
    }
    return QString(reinterpret_cast<const QChar *>(out), 36);
}

std::optional<QUuid> parseUuid(const QString &s)
{
    return readUuid(reinterpret_cast<const char16_t *>(s.constData()), s.size());
}

std::optional<QUuid> parseUuid(QByteArrayView utf8)
{
    return readUuid(utf8.data(), utf8.size());
}

} // namespace corvane::text
