#include "Dates.h"

#include <QHash>
#include <QMutex>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>

#include <memory>
#include <optional>

namespace corvane::Dates {

namespace {

icu::UnicodeString icuText(QStringView text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

icu::Locale icuLocale(const QLocale &locale)
{
    // Qt's C locale is English on a 24-hour clock; ICU has no C locale, so POSIX English on that clock.
    if (locale.language() == QLocale::C)
        return icu::Locale("en_US_POSIX@hours=h23");
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale found = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    return U_SUCCESS(status) ? found : icu::Locale::getRoot();
}

// The locale's pattern for the skeleton. A generator reads much of its locale's data, and the
// screens ask for the same few forms row after row, so each pattern is made once.
std::optional<icu::UnicodeString> bestPattern(const icu::Locale &locale, QStringView skeleton)
{
    static QMutex mutex;
    static QHash<QString, icu::UnicodeString> patterns;
    QString key = QString::fromLatin1(locale.getName()) + u'|';
    key.append(skeleton);
    const QMutexLocker lock(&mutex);
    if (const auto found = patterns.constFind(key); found != patterns.cend())
        return *found;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return std::nullopt;
    const icu::UnicodeString pattern = generator->getBestPattern(icuText(skeleton), status);
    if (U_FAILURE(status))
        return std::nullopt;
    patterns.insert(key, pattern);
    return pattern;
}

// A formatter for one locale, skeleton and offset from UTC. Making one reads the locale's data
// and costs many times the writing, and a screen writes the same few forms row after row, so each
// thread keeps the formatters it made: a formatter changes as it writes (its calendar), so no two
// threads share one, and no lock is needed.
class Formatters {
public:
    icu::SimpleDateFormat *get(const QLocale &locale, QStringView skeleton, int offset)
    {
        Key key{locale, skeleton.toString(), offset};
        if (const auto found = m_made.constFind(key); found != m_made.cend())
            return found->get();
        const icu::Locale target = icuLocale(locale);
        const std::optional<icu::UnicodeString> pattern = bestPattern(target, skeleton);
        if (!pattern)
            return nullptr;
        UErrorCode status = U_ZERO_ERROR;
        auto formatter = std::make_shared<icu::SimpleDateFormat>(*pattern, target, status);
        if (U_FAILURE(status))
            return nullptr;
        formatter->adoptTimeZone(new icu::SimpleTimeZone(offset * 1000, icu::UnicodeString(u"local")));
        // A thread that writes in ever new zones or locales keeps the latest few.
        constexpr qsizetype most = 64;
        if (m_made.size() >= most)
            m_made.clear();
        return m_made.emplace(std::move(key), std::move(formatter))->get();
    }

private:
    struct Key {
        QLocale locale;
        QString skeleton;
        int offset;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed) { return qHashMulti(seed, key.locale, key.skeleton, key.offset); }
    };
    QHash<Key, std::shared_ptr<icu::SimpleDateFormat>> m_made;
};

// The instant written as if in a zone `offset` seconds ahead of UTC. Qt has reckoned that offset
// from the system's zone data, as the rest of the app does, so ICU's own zone data stays out of it.
QString write(qint64 msecsSinceEpoch, int offset, const QLocale &locale, QStringView skeleton)
{
    thread_local Formatters formatters;
    icu::SimpleDateFormat *formatter = formatters.get(locale, skeleton, offset);
    if (!formatter)
        return QString();
    icu::UnicodeString text;
    formatter->format(UDate(msecsSinceEpoch), text);
    QString written(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
    // ICU's data puts a narrow no-break space before "AM" and "PM"; the app's texts, the widget's
    // and the daily report's among them, have always had a plain space there.
    written.replace(QChar(0x202F), u' ');
    return written;
}

} // namespace

QString format(const QDateTime &at, QStringView skeleton, const QLocale &locale, const QTimeZone &zone)
{
    if (!at.isValid())
        return QString();
    const int offset = zone.isValid() ? zone.offsetFromUtc(at) : at.toLocalTime().offsetFromUtc();
    return write(at.toMSecsSinceEpoch(), offset, locale, skeleton);
}

QString format(QDate day, QStringView skeleton, const QLocale &locale)
{
    if (!day.isValid())
        return QString();
    return write(day.startOfDay(Qt::UTC).toMSecsSinceEpoch(), 0, locale, skeleton);
}

QString weekdayMonthDay(const QDateTime &at, const QLocale &locale)
{
    return format(at, u"MMMMEEEEd", locale);
}

QString monthDay(const QDateTime &at, const QLocale &locale)
{
    return format(at, u"MMMd", locale);
}

QString monthDayTime(const QDateTime &at, const QLocale &locale)
{
    return format(at, u"MMMdjm", locale);
}

QString dateTime(const QDateTime &at, const QLocale &locale)
{
    return format(at, u"yMMMdjm", locale);
}

QString hourMinute(const QDateTime &at, const QLocale &locale, const QTimeZone &zone)
{
    return format(at, u"jm", locale, zone);
}

} // namespace corvane::Dates
