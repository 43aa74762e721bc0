#include "Detector.h"

#include "NameScanner.h"
#include "base/Text.h"

#include <QHash>
#include <QMutex>
#include <QThreadPool>
#include <algorithm>
#include <malloc.h>
#include <numeric>

namespace corvane::Metrics {

bool Detection::namesBrand() const
{
    return position().has_value();
}

std::optional<int> Detection::position() const
{
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (text::equal(order[i], brand))
            return int(i) + 1;
    }
    return std::nullopt;
}

Detection detect(const QString &text, const NameSet &names)
{
    return Detector(names).detect(text);
}

// The scanner of one set of tracked names and what it found in the texts read so far.
struct Detector::Names {
    NameScanner scanner; // the brand, its aliases, then the competitors
    int brandNames = 0;
    int competitors = 0;

    QMutex mutex;
    // The texts read, in the order they were first read, each with the copy
    // that holds on to its storage, so no other text can take its place while
    // the entry lives; found by the text's storage and length.
    using Key = std::pair<const void *, qsizetype>;
    struct Read {
        Key key;
        QString text;
        Mentions mentions;
    };
    QList<Read> read;
    QHash<Key, qsizetype> at; // into `read`
    // The entry after the last one found or added. Answers are read again in
    // the order they were first read (a report, the matrix, the widget all go
    // through the runs in turn), so the next text is most often there: the
    // look-up then walks the table in order instead of jumping through a hash
    // that outgrows the processor's caches as the years add up.
    qsizetype next = 0;
    qsizetype keptAfterSweep = 0;

    // Called with the mutex held.
    const Read *find(const Key &key)
    {
        if (next < read.size() && read.at(next).key == key)
            return &read.at(next++);
        const auto it = at.constFind(key);
        if (it == at.cend())
            return nullptr;
        next = *it + 1;
        return &read.at(*it);
    }

    // Called with the mutex held. A text another thread added meanwhile is kept as it is.
    void add(const Key &key, const QString &text, const Mentions &mentions)
    {
        const qsizetype known = at.size();
        qsizetype &index = at[key];
        if (at.size() == known)
            return;
        index = read.size();
        read.append(Read{key, text, mentions});
        next = read.size();
    }

    Mentions scan(const QString &text) const
    {
        const qsizetype count = scanner.size();
        QVarLengthArray<int, 16> all(count);
        std::iota(all.begin(), all.end(), 0);
        QVarLengthArray<std::optional<qsizetype>, 16> offsets(count);
        scanner.firstMatches(text, all, offsets);
        struct Found {
            int name;
            qsizetype offset;
        };
        QVarLengthArray<Found, 8> found;
        std::optional<qsizetype> brand;
        for (int i = 0; i < brandNames; ++i) {
            if (offsets[i] && (!brand || *offsets[i] < *brand))
                brand = offsets[i];
        }
        if (brand)
            found.append({0, *brand});
        for (int c = 0; c < competitors; ++c) {
            if (const auto &offset = offsets[brandNames + c])
                found.append({1 + c, *offset});
        }
        std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) { return a.offset < b.offset; });
        Mentions mentions;
        for (const Found &f : found)
            mentions.append(f.name);
        return mentions;
    }

    // Texts no longer kept anywhere else are let go once the table has doubled.
    void sweepIfGrown()
    {
        constexpr qsizetype fewest = 4096;
        if (read.size() >= 2 * keptAfterSweep + fewest)
            sweep();
    }

    // Called with the mutex held.
    void sweep()
    {
        // While the texts read are all still kept, as during a first report, the index stands.
        if (read.removeIf([](const Read &r) { return !r.text.data_ptr().isShared(); }) > 0) {
            at.clear();
            at.reserve(read.size());
            for (qsizetype i = 0; i < read.size(); ++i)
                at.insert(read.at(i).key, i);
            next = 0;
        }
        keptAfterSweep = read.size();
    }
};

namespace {

// One scanner and its findings per set of tracked names, for the few
// projects in use; the least recently used set goes first.
class DetectorNames {
public:
    std::shared_ptr<Detector::Names> get(const NameSet &tracked)
    {
        QStringList key{QString::number(tracked.aliases.size()), tracked.brand};
        key += tracked.aliases;
        key += tracked.competitors;
        QMutexLocker locker(&m_mutex);
        const qsizetype at = m_keys.indexOf(key);
        if (at >= 0) {
            m_keys.move(at, m_keys.size() - 1);
            m_names.move(at, m_names.size() - 1);
            return m_names.last();
        }
        auto names = std::make_shared<Detector::Names>();
        names->scanner.add(tracked.brand);
        for (const QString &alias : tracked.aliases)
            names->scanner.add(alias);
        for (const QString &competitor : tracked.competitors)
            names->scanner.add(competitor);
        names->brandNames = 1 + int(tracked.aliases.size());
        names->competitors = int(tracked.competitors.size());
        constexpr qsizetype kept = 16;
        if (m_keys.size() == kept) {
            m_keys.removeFirst();
            m_names.removeFirst();
        }
        m_keys.append(key);
        m_names.append(names);
        return names;
    }

    QList<std::shared_ptr<Detector::Names>> all()
    {
        QMutexLocker locker(&m_mutex);
        return m_names;
    }

private:
    QMutex m_mutex;
    QList<QStringList> m_keys;
    QList<std::shared_ptr<Detector::Names>> m_names;
};

DetectorNames &detectorNames()
{
    static DetectorNames names;
    return names;
}

} // namespace

Detector::Detector(const NameSet &names)
    : m_names(detectorNames().get(names)), m_brand(names.brand), m_competitors(names.competitors)
{
}

Detector::~Detector() = default;

namespace {

// The thread of the sweeps in the background. Made after the names it sweeps,
// so it goes first at exit, waiting for its last sweep.
QThreadPool &sweeps()
{
    static QThreadPool &pool = []() -> QThreadPool & {
        detectorNames();
        static QThreadPool made;
        made.setMaxThreadCount(1);
        return made;
    }();
    return pool;
}

} // namespace

void Detector::forgetTextsLetGoInBackground()
{
    sweeps().start([] {
        forgetTextsLetGo();
        // The brands let go before the sweep, and the texts it let go, went back to the allocator
        // arenas of the threads that read them, which keep what is freed resident: a deleted
        // year's brand, some 130 MB, stayed with the process.
        malloc_trim(0);
    });
}

void Detector::waitForSweeps()
{
    sweeps().waitForDone();
}

qsizetype Detector::textsRemembered()
{
    qsizetype count = 0;
    for (const std::shared_ptr<Names> &names : detectorNames().all()) {
        QMutexLocker locker(&names->mutex);
        count += names->read.size();
    }
    return count;
}

void Detector::forgetTextsLetGo()
{
    for (const std::shared_ptr<Names> &names : detectorNames().all()) {
        QMutexLocker locker(&names->mutex);
        names->sweep();
    }
}

Detector::Mentions Detector::mentions(const QString &text) const
{
    Names &names = *m_names;
    // Only a text with storage of its own is remembered: borrowed characters
    // could be followed by other characters at the same place.
    if (!text.data_ptr().isMutable())
        return names.scan(text);
    const Names::Key key{text.constData(), text.size()};
    {
        QMutexLocker locker(&names.mutex);
        if (const Names::Read *known = names.find(key))
            return known->mentions;
    }
    const Mentions found = names.scan(text);
    QMutexLocker locker(&names.mutex);
    names.sweepIfGrown();
    names.add(key, text, found);
    return found;
}

Detection Detector::detect(const QString &text) const
{
    Detection detection;
    detection.brand = m_brand;
    for (int name : mentions(text))
        detection.order.append(name == 0 ? m_brand : m_competitors.at(name - 1));
    return detection;
}

} // namespace corvane::Metrics
