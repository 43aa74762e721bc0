// The daily report's records: equality, day keys, short day labels and JSON.

#include "DailyReport.h"

#include "base/AppError.h"
#include "model/Dates.h"
#include "model/JsonReader.h"
#include "base/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvane {

namespace {

// Two optional texts match only when both are absent, or both are present and text::equal holds
// for them; an absent text never equals an empty one.
bool equalText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a.has_value() == b.has_value() && (!a || text::equal(*a, *b));
}

} // namespace

// Compares every member: texts through text::equal, the optional models through equalText, and the
// counts and the flag with plain ==.
bool operator==(const DailyReport::Comparison &a, const DailyReport::Comparison &b)
{
    return text::equal(a.label, b.label) && a.previous == b.previous && a.points == b.points && a.sure == b.sure
        && equalText(a.models, b.models);
}

bool operator==(const DailyReport::Model &a, const DailyReport::Model &b)
{
    return text::equal(a.name, b.name) && equalText(a.audience, b.audience) && a.latest == b.latest
        && a.answers == b.answers;
}

bool operator==(const DailyReport::Rival &a, const DailyReport::Rival &b)
{
    return text::equal(a.name, b.name) && a.isBrand == b.isBrand && a.latest == b.latest && a.change == b.change;
}

bool operator==(const DailyReport::Mover &a, const DailyReport::Mover &b)
{
    return text::equal(a.prompt, b.prompt) && a.latest == b.latest && a.previous == b.previous;
}

bool operator==(const DailyReport::Gap &a, const DailyReport::Gap &b)
{
    return text::equal(a.prompt, b.prompt) && text::equal(a.namedInstead, b.namedInstead);
}

bool operator==(const DailyReport::Point &a, const DailyReport::Point &b)
{
    return text::equal(a.day, b.day) && a.visibility == b.visibility;
}

// Compares all twelve members; the lists compare element by element with the member operators
// above, and position compares as an optional double by exact value.
bool operator==(const DailyReport::Brand &a, const DailyReport::Brand &b)
{
    return text::equal(a.name, b.name) && a.latest == b.latest && a.answers == b.answers && a.prompts == b.prompts
        && a.vsPrevious == b.vsPrevious && a.vsWeek == b.vsWeek && a.position == b.position && a.models == b.models
        && a.rivals == b.rivals && a.movers == b.movers && a.gaps == b.gaps && a.trend == b.trend;
}

// Equal reports need the same day key and the same brands in the same order.
bool operator==(const DailyReport &a, const DailyReport &b)
{
    return text::equal(a.day, b.day) && a.brands == b.brands;
}

QString DailyReport::dayKey(const QDateTime &date, const QTimeZone &zone)
{
    // The instant is moved into the zone before its date is taken, so 23:30 UTC on one day yields
    // the next day's key in a zone one hour ahead.
    const QDate d = date.toTimeZone(zone).date();
    // An invalid date, for example from an invalid QDateTime, gives zero in every field and so the
    // key 0000-00-00.
    const int year = d.isValid() ? d.year() : 0;
    const int month = d.isValid() ? d.month() : 0;
    const int day = d.isValid() ? d.day() : 0;
    // Zero-padded fields keep every key the same length so keys sort as text: year 2026, month 3,
    // day 7 gives 2026-03-07.
    return QString::asprintf("%04d-%02d-%02d", year, month, day);
}

QString DailyReport::shortDayLabel(QDate day, const QLocale &locale)
{
    return Dates::format(day, u"MMMd", locale);
}

// ---- JSON ----

namespace {

// Writes members in the order they are added, which QJsonObject cannot.
class ObjectWriter {
public:
    // Strings go through scalar so their quoting and escaping come from Qt's writer.
    static QByteArray text(const QString &s) { return scalar(QJsonValue(s)); }
    static QByteArray number(double x) { return scalar(QJsonValue(x)); }
    // Integers need no escaping and are written directly in decimal.
    static QByteArray integer(int n) { return QByteArray::number(n); }
    static QByteArray flag(bool b) { return b ? "true" : "false"; }
    // Writes each item with write, separated by commas, inside brackets; an empty list gives []
    // and a single item gets no comma.
    template <typename T, typename F> static QByteArray list(const QList<T> &items, F write)
    {
        QByteArray out = "[";
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0)
                out += ',';
            out += write(items.at(i));
        }
        return out + ']';
    }

    ObjectWriter &add(const char *key, const QByteArray &value)
    {
        // The body starts as a lone brace, so a size above one means a member is already written
        // and needs a comma before the next.
        if (m_body.size() > 1)
            m_body += ',';
        // The key is quoted through the same path as string values; it is read as Latin-1.
        m_body += text(QString::fromLatin1(key)) + ':' + value;
        return *this;
    }
    // An absent optional adds no member at all rather than a null, which is how encode leaves
    // absent optionals out.
    template <typename T, typename F> ObjectWriter &add(const char *key, const std::optional<T> &value, F write)
    {
        if (value)
            add(key, write(*value));
        return *this;
    }
    // A writer with no members closes to {}.
    QByteArray close() const { return m_body + '}'; }

private:
    // Qt's own writer escapes strings and formats numbers.
    static QByteArray scalar(const QJsonValue &v)
    {
        // Qt writes only whole documents, so the value is wrapped in a one-element array and the
        // brackets are cut off: the string a"b becomes ["a\"b"] and then "a\"b".
        const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        return wrapped.mid(1, wrapped.size() - 2);
    }

    QByteArray m_body = "{";
};

using W = ObjectWriter;

// Members follow the struct's declaration order; models is left out when absent.
QByteArray write(const DailyReport::Comparison &c)
{
    return W()
        .add("label", W::text(c.label))
        .add("previous", W::integer(c.previous))
        .add("points", W::integer(c.points))
        .add("sure", W::flag(c.sure))
        .add("models", c.models, W::text)
        .close();
}

QByteArray write(const DailyReport::Model &m)
{
    return W()
        .add("name", W::text(m.name))
        .add("audience", m.audience, W::text)
        .add("latest", W::integer(m.latest))
        .add("answers", W::integer(m.answers))
        .close();
}

QByteArray write(const DailyReport::Rival &r)
{
    return W()
        .add("name", W::text(r.name))
        .add("isBrand", W::flag(r.isBrand))
        .add("latest", W::integer(r.latest))
        .add("change", r.change, W::integer)
        .close();
}

QByteArray write(const DailyReport::Mover &m)
{
    return W()
        .add("prompt", W::text(m.prompt))
        .add("latest", W::integer(m.latest))
        .add("previous", W::integer(m.previous))
        .close();
}

QByteArray write(const DailyReport::Gap &g)
{
    // namedInstead is always written, as [] when empty, since a list has no absent form here.
    return W().add("prompt", W::text(g.prompt)).add("namedInstead", W::list(g.namedInstead, W::text)).close();
}

QByteArray write(const DailyReport::Point &p)
{
    return W().add("day", W::text(p.day)).add("visibility", W::integer(p.visibility)).close();
}

// Declared here so that the unqualified write call inside writeEach, defined next, can find the
// Brand overload that encode relies on.
QByteArray write(const DailyReport::Brand &b);

template <typename T> QByteArray writeEach(const QList<T> &items)
{
    // The lambda picks the write overload for T; an overload set could not be passed to list as F
    // directly.
    return W::list(items, [](const T &item) { return write(item); });
}

QByteArray write(const DailyReport::Brand &b)
{
    // Wrapped in a lambda for the same reason: write is overloaded, while W::text and W::number
    // below are single functions and can be passed as they are.
    const auto comparison = [](const DailyReport::Comparison &c) { return write(c); };
    return W()
        .add("name", W::text(b.name))
        .add("latest", W::integer(b.latest))
        .add("answers", W::integer(b.answers))
        .add("prompts", W::integer(b.prompts))
        .add("vsPrevious", b.vsPrevious, comparison)
        .add("vsWeek", b.vsWeek, comparison)
        .add("position", b.position, W::number)
        .add("models", writeEach(b.models))
        .add("rivals", writeEach(b.rivals))
        .add("movers", writeEach(b.movers))
        .add("gaps", writeEach(b.gaps))
        .add("trend", writeEach(b.trend))
        .close();
}

DailyReport::Comparison readComparison(const QJsonValue &v, const QString &path)
{
    const JsonReader r(v, path);
    // Elements of a braced list are evaluated left to right, so members are read in declaration
    // order and a fault in an earlier member is met first; the argument order must match the
    // struct's members.
    return {r.string(QStringLiteral("label")), r.int32(QStringLiteral("previous")), r.int32(QStringLiteral("points")),
            r.boolean(QStringLiteral("sure")), r.optString(QStringLiteral("models"))};
}

DailyReport::Model readModel(const QJsonValue &v, const QString &path)
{
    const JsonReader r(v, path);
    return {r.string(QStringLiteral("name")), r.optString(QStringLiteral("audience")),
            r.int32(QStringLiteral("latest")), r.int32(QStringLiteral("answers"))};
}

DailyReport::Rival readRival(const QJsonValue &v, const QString &path)
{
    const JsonReader r(v, path);
    return {r.string(QStringLiteral("name")), r.boolean(QStringLiteral("isBrand")), r.int32(QStringLiteral("latest")),
            r.opt(QStringLiteral("change"), JsonReader::int32)};
}

DailyReport::Mover readMover(const QJsonValue &v, const QString &path)
{
    const JsonReader r(v, path);
    return {r.string(QStringLiteral("prompt")), r.int32(QStringLiteral("latest")), r.int32(QStringLiteral("previous"))};
}

DailyReport::Gap readGap(const QJsonValue &v, const QString &path)
{
    const JsonReader r(v, path);
    return {r.string(QStringLiteral("prompt")), r.stringList(QStringLiteral("namedInstead"))};
}

DailyReport::Point readPoint(const QJsonValue &v, const QString &path)
{
    const JsonReader r(v, path);
    return {r.string(QStringLiteral("day")), r.int32(QStringLiteral("visibility"))};
}

DailyReport::Brand readBrand(const QJsonValue &v, const QString &path)
{
    const JsonReader r(v, path);
    // Built member by member, so the reads run in the same order as write emits the members.
    DailyReport::Brand b;
    b.name = r.string(QStringLiteral("name"));
    b.latest = r.int32(QStringLiteral("latest"));
    b.answers = r.int32(QStringLiteral("answers"));
    b.prompts = r.int32(QStringLiteral("prompts"));
    b.vsPrevious = r.opt(QStringLiteral("vsPrevious"), readComparison);
    b.vsWeek = r.opt(QStringLiteral("vsWeek"), readComparison);
    b.position = r.opt(QStringLiteral("position"), JsonReader::number);
    b.models = r.list(QStringLiteral("models"), readModel);
    b.rivals = r.list(QStringLiteral("rivals"), readRival);
    b.movers = r.list(QStringLiteral("movers"), readMover);
    b.gaps = r.list(QStringLiteral("gaps"), readGap);
    b.trend = r.list(QStringLiteral("trend"), readPoint);
    return b;
}

} // namespace

QByteArray DailyReport::encode() const
{
    // day comes before brands, the same order decode reads them in.
    return W().add("day", W::text(day)).add("brands", writeEach(brands)).close();
}

DailyReport DailyReport::decode(const QByteArray &json)
{
    const JsonReader r = JsonReader::document(json, QStringLiteral("report"));
    DailyReport report;
    // day is read before brands, so a fault in day is met ahead of any in the brands.
    report.day = r.string(QStringLiteral("day"));
    report.brands = r.list(QStringLiteral("brands"), readBrand);
    return report;
}

} // namespace corvane
