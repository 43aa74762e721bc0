/*
 * Text helpers shared by the model: comparing, hashing, sorting, folding and splitting strings,
 * judging the case of characters, and reading and writing timestamps and UUIDs. Equality and
 * hashing both go through canonical(), the NFC form, so strings that differ only in how accents
 * are encoded count as one. Grapheme helpers cut text at user-perceived characters rather than
 * UTF-16 units. parseDate() and parseUuid() return nullopt on any text outside the strict forms
 * that formatDate() and formatUuid() write.
 */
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
    // Identical units are equal without normalizing; only otherwise are both put in NFC and
    // compared.
    if (a == b)
        return true;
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
    // Hashing the NFC form keeps the rule that strings equal() calls equal also hash alike.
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
    // With a common prefix, the shorter string sorts first.
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

void sort(QStringList &list)
{
    // A stable sort keeps the existing order of entries that compare equal.
    std::stable_sort(list.begin(), list.end(), less);
}

QString folded(const QString &s)
{
    // Decomposing first splits an accented letter into base and mark, so dropping the marks turns
    // "É" into "E", and case folding then gives "e".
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
    // Each step moves past one cluster, so "e" followed by a combining acute and then "x" counts
    // 2.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString graphemePrefix(const QString &s, qsizetype count)
{
    if (count <= 0)
        return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype seen = 0;
    qsizetype pos = 0;
    while (seen < count) {
        pos = finder.toNextBoundary();
        // Asking for more clusters than the text has gives the whole text.
        if (pos == -1)
            return s;
        ++seen;
    }
    return s.left(pos);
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
    // A single code point is judged by the ICU property. A longer cluster counts as lowercase when
    // lowering leaves it unchanged and uppering changes it, and as uppercase the other way round.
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
    // All blanks give an empty string, since begin meets end.
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.mid(begin, end - begin).toString();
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

QString formatDate(const QDateTime &date)
{
    // The result always ends in "Z" and carries no fraction, because the time is turned to UTC and
    // cut to whole seconds first.
    return wholeSeconds(date).toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

std::optional<QDateTime> parseDate(const QString &s)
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
    // The pattern only checks that there are two digits, so out-of-range values such as hour 24 or
    // a 30 February are refused here.
    if (!day.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    int ms = 0;
    if (m.hasCaptured(7))
        ms = m.captured(7).left(3).leftJustified(3, u'0').toInt();
    int offset = 0;
    // Capture 8 is the "Z"; without it the sign and the offset hours and minutes are present.
    if (!m.hasCaptured(8)) {
        const int oh = m.captured(10).toInt();
        const int om = m.captured(11).toInt();
        if (oh > 23 || om > 59)
            return std::nullopt;
        // For "+02:30" the offset is 9000 s, and subtracting it turns 10:00 local into 07:30 UTC.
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
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(const QString &s)
{
    // Eight, four, four, four and twelve hexadecimal digits with hyphens between.
    constexpr qsizetype uuidLength = 36;
    constexpr qsizetype hyphens[] = {8, 13, 18, 23};
    if (s.size() != uuidLength)
        return std::nullopt;
    for (qsizetype i = 0; i < uuidLength; ++i) {
        const QChar c = s[i];
        // Each position must hold a hyphen or a hexadecimal digit of either case; braces and other
        // spellings are refused before QUuid parses anything.
        if (std::find(std::begin(hyphens), std::end(hyphens), i) != std::end(hyphens)) {
            if (c != u'-')
                return std::nullopt;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return std::nullopt;
        }
    }
    const QUuid id = QUuid::fromString(s);
    if (id.isNull() && s != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

} // namespace corvane::text
