/*
 * Keeps a cloud database in memory behind the CloudDatabase interface. All state lives in one
 * Shared object, and each Device handed out by device() holds the same shared pointer, so every
 * device reads and writes the same zones. Each request first passes through Device::arrive, which
 * counts it, tells the observer, waits out the latency on the event loop and then throws any
 * one-shot failure queued for its kind. Saves and deletions stamp records or tombstones with one
 * rising sequence, and the change feed turns that sequence into tokens. The test-side methods such
 * as put and remove change the same state directly, with no counting, delay or injected failure.
 */
#include "MemoryCloudServer.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace corvane {

namespace {
struct Entry {
    QString recordType;
    QMap<QString, CloudValue> fields;   // assets are kept apart, as bytes
    QMap<QString, QByteArray> assets;
    // Sequence stamped by the last save of this record; the change feed reports the record when
    // this is above the token's sequence.
    qint64 seq = 0;
};

struct Zone {
    QMap<QString, Entry> records;
    // A name is never both here and in records: store drops the tombstone, and erase adds one only
    // after it has removed the record.
    QMap<QString, qint64> tombstones;   // record name -> sequence of its deletion
};
} // namespace

struct MemoryCloudServer::Shared {
    CloudAccountStatus status = CloudAccountStatus::Available;
    std::chrono::milliseconds latency{0};
    int pageSize = 0;
    qint64 epoch = 1;
    // One counter for all zones, so the sequences within one zone can skip numbers that other
    // zones used; the feed only compares them.
    qint64 seq = 0;
    QMap<QString, Zone> zones;
    // Keyed by the request kind. Each entry fails one request and is then removed, while the
    // per-record maps below keep failing until clearFailures.
    QHash<int, CloudError> failNext;
    QHash<QString, CloudError> failSave, failDelete, failFetch;
    QSet<QString> dropped;
    QHash<int, int> counts;
    std::function<void(Request)> observer;
    QTemporaryDir downloads;   // private (0700); where fetched assets land
    // Numbers each fetched asset file, so every download gets a new name and earlier files are
    // never written over; the first asset fetched becomes "asset-1".
    qint64 downloadCount = 0;

    void arrive(Request r)
    {
        // Counted before the latency and before any injected failure, so requests that fail still
        // count.
        ++counts[int(r)];
        if (observer)
            observer(r);
    }
    void maybeFail(Request r)
    {
        const auto it = failNext.find(int(r));
        if (it == failNext.end())
            return;
        const CloudError e = *it;
        // Removed before throwing, so only the next request of this kind fails.
        failNext.erase(it);
        throw e;
    }
    Zone &zone(const QString &name)
    {
        const auto it = zones.find(name);
        // A zone must first be made by saveZone, put or remove; otherwise the whole request fails.
        if (it == zones.end())
            throw CloudError(CloudError::Code::ZoneNotFound);
        return *it;
    }
    void store(Zone &z, const QString &name, Entry entry)
    {
        // A save, even of an unchanged record, gets a new sequence and so moves the record to the
        // end of the feed. Dropping the tombstone keeps a re-created record from also being
        // reported as deleted.
        entry.seq = ++seq;
        z.records.insert(name, std::move(entry));
        z.tombstones.remove(name);
    }
    bool erase(Zone &z, const QString &name)
    {
        // Deleting a name that has no record leaves no tombstone and reports false.
        if (!z.records.remove(name))
            return false;
        z.tombstones.insert(name, ++seq);
        return true;
    }
    CloudRecord download(const QString &name, const Entry &e)
    {
        CloudRecord r{e.recordType, name, e.fields};
        for (auto it = e.assets.cbegin(); it != e.assets.cend(); ++it) {
            const QString path = downloads.filePath(QStringLiteral("asset-%1").arg(++downloadCount));
            // For a dropped record the path is still handed out, but no file is written there.
            if (!dropped.contains(name))
                writePrivateFile(path, *it);
            // The asset comes back as a CloudAsset naming the file, under the key it was saved
            // with, beside the plain fields.
            r.fields.insert(it.key(), CloudAsset{path});
        }
        return r;
    }
};

namespace {
using Request = MemoryCloudServer::Request;

class Device : public CloudDatabase {
public:
    explicit Device(std::shared_ptr<MemoryCloudServer::Shared> s) : d(std::move(s)) {}

    QCoro::Task<CloudAccountStatus> accountStatus() override
    {
        co_await arrive(Request::AccountStatus);
        co_return d->status;
    }

    QCoro::Task<void> saveZone(QString zone) override
    {
        co_await arrive(Request::SaveZone);
        if (!d->zones.contains(zone))
            d->zones.insert(zone, {});
    }

    QCoro::Task<CloudChanges> recordZoneChanges(QString zoneName, std::optional<QByteArray> token) override
    {
        co_await arrive(Request::RecordZoneChanges);
        Zone &zone = d->zone(zoneName);
        qint64 since = 0;
        if (token) {
            // A token is "<epoch>:<sequence>"; expiring bumps the epoch.
            const QList<QByteArray> parts = token->split(':');
            // Example: with epoch 1, the token "1:5" resumes after sequence 5. After expireTokens
            // the epoch is 2, and that same token, like any malformed one, throws
            // ChangeTokenExpired. With no token, the feed starts at 0 and gives every change still
            // present.
            bool ok = parts.size() == 2 && parts[0] == QByteArray::number(d->epoch);
            if (ok)
                since = parts[1].toLongLong(&ok);
            if (!ok)
                throw CloudError(CloudError::Code::ChangeTokenExpired);
        }
        // Every change after `since`, in the order the server saw them.
        struct Change {
            qint64 seq;
            QString name;
            bool deletion;
        };
        QList<Change> changes;
        for (auto it = zone.records.cbegin(); it != zone.records.cend(); ++it)
            if (it->seq > since)
                changes.append({it->seq, it.key(), false});
        for (auto it = zone.tombstones.cbegin(); it != zone.tombstones.cend(); ++it)
            if (*it > since)
                changes.append({*it, it.key(), true});
        // Sorting merges saves and deletions into one history; sequences never repeat, so the
        // order is exact.
        std::sort(changes.begin(), changes.end(), [](const Change &a, const Change &b) { return a.seq < b.seq; });

        CloudChanges out;
        // Without paging, the token points at the newest sequence of the whole server, past every
        // change in this reply.
        qint64 last = d->seq;
        // Example: a page size of 3 with five changes keeps the first three. The token then takes
        // the third change's sequence and moreComing is set, so the next call resumes at the
        // fourth. A page size of 0 or less never pages.
        if (d->pageSize > 0 && changes.size() > d->pageSize) {
            changes.resize(d->pageSize);
            last = changes.last().seq;
            out.moreComing = true;
        }
        for (const Change &c : changes) {
            // failFetch applies to records only; deletions always come through.
            if (c.deletion) {
                out.deleted.append(c.name);
            } else if (const auto f = d->failFetch.constFind(c.name); f != d->failFetch.cend()) {
                out.modified.append({c.name, std::nullopt, *f});
            } else {
                out.modified.append({c.name, d->download(c.name, zone.records.value(c.name)), std::nullopt});
            }
        }
        out.changeToken = QByteArray::number(d->epoch) + ':' + QByteArray::number(last);
        co_return out;
    }

    QCoro::Task<CloudModifyResults> modifyRecords(QString zoneName, QList<CloudRecord> saving,
                                                  QStringList deleting) override
    {
        co_await arrive(Request::ModifyRecords);
        Zone &zone = d->zone(zoneName);
        CloudModifyResults out;
        // Saves run before deletions, so a name both saved and deleted in one call is stored and
        // then removed. Each item gets its own result; only arrive can fail the request as a
        // whole.
        for (const CloudRecord &r : saving)
            out.saved.append({r.recordName, save(zone, r)});
        for (const QString &name : deleting) {
            std::optional<CloudError> error;
            // An injected deletion failure leaves the record in place; a name with no record
            // reports UnknownItem.
            if (const auto f = d->failDelete.constFind(name); f != d->failDelete.cend())
                error = *f;
            else if (!d->erase(zone, name))
                error = CloudError(CloudError::Code::UnknownItem);
            out.deleted.append({name, error});
        }
        co_return out;
    }

private:
    QCoro::Task<void> arrive(Request r)
    {
        d->arrive(r);
        // Always answer on a later turn of the event loop, as a real server would.
        const auto keep = d;
        co_await QCoro::sleepFor(keep->latency);
        keep->maybeFail(r);
    }

    std::optional<CloudError> save(Zone &zone, const CloudRecord &r)
    {
        // An injected save failure stores nothing.
        if (const auto f = d->failSave.constFind(r.recordName); f != d->failSave.cend())
            return *f;
        Entry e{r.recordType, {}, {}, 0};
        for (auto it = r.fields.cbegin(); it != r.fields.cend(); ++it) {
            if (const auto *asset = std::get_if<CloudAsset>(&*it)) {
                QFile file(asset->fileURL);
                // An unreadable file fails just this record. Since store runs only after the loop,
                // nothing of the record is kept.
                if (!file.open(QIODevice::ReadOnly))
                    return CloudError(CloudError::Code::Other, QStringLiteral("A file to upload couldn't be read."));
                // The bytes are read now, so later changes to the file never reach the server.
                e.assets.insert(it.key(), file.readAll());
            } else {
                e.fields.insert(it.key(), *it);
            }
        }
        d->store(zone, r.recordName, std::move(e));
        return std::nullopt;
    }

    std::shared_ptr<MemoryCloudServer::Shared> d;
};
} // namespace

MemoryCloudServer::MemoryCloudServer() : d(std::make_shared<Shared>()) {}
MemoryCloudServer::~MemoryCloudServer() = default;

std::shared_ptr<CloudDatabase> MemoryCloudServer::device() { return std::make_shared<Device>(d); }

void MemoryCloudServer::setAccountStatus(CloudAccountStatus status) { d->status = status; }
void MemoryCloudServer::setLatency(std::chrono::milliseconds latency) { d->latency = latency; }
void MemoryCloudServer::setPageSize(int changes) { d->pageSize = changes; }
void MemoryCloudServer::expireTokens() { ++d->epoch; }

void MemoryCloudServer::failNext(Request request, const CloudError &error) { d->failNext.insert(int(request), error); }
void MemoryCloudServer::failSave(const QString &name, const CloudError &error) { d->failSave.insert(name, error); }
void MemoryCloudServer::failDelete(const QString &name, const CloudError &error) { d->failDelete.insert(name, error); }
void MemoryCloudServer::failFetch(const QString &name, const CloudError &error) { d->failFetch.insert(name, error); }
void MemoryCloudServer::dropAssetFiles(const QString &name) { d->dropped.insert(name); }

void MemoryCloudServer::clearFailures()
{
    d->failNext.clear();
    d->failSave.clear();
    d->failDelete.clear();
    d->failFetch.clear();
    d->dropped.clear();
}

void MemoryCloudServer::put(const QString &zone, const QString &recordName, std::optional<QByteArray> data,
                            const QMap<QString, CloudValue> &fields, const QString &recordType)
{
    Entry e{recordType, fields, {}, 0};
    if (data)
        e.assets.insert(QStringLiteral("data"), *data);
    // zones[zone] makes the zone when it is missing, so put needs no saveZone first. It counts no
    // request and is never delayed or failed.
    d->store(d->zones[zone], recordName, std::move(e));
}

void MemoryCloudServer::remove(const QString &zone, const QString &recordName)
{
    // This also makes the zone when it is missing; a name with no record is left alone.
    d->erase(d->zones[zone], recordName);
}

QStringList MemoryCloudServer::recordNames(const QString &zone) const
{
    // An unknown zone reads as empty; the names come back in key order.
    return d->zones.value(zone).records.keys();
}

std::optional<CloudRecord> MemoryCloudServer::record(const QString &zone, const QString &recordName) const
{
    const Zone z = d->zones.value(zone);
    const auto it = z.records.constFind(recordName);
    if (it == z.records.cend())
        return std::nullopt;
    // Only the plain fields are returned; assets are read with asset().
    return CloudRecord{it->recordType, recordName, it->fields};
}

std::optional<QByteArray> MemoryCloudServer::asset(const QString &zone, const QString &recordName,
                                                   const QString &key) const
{
    const Zone z = d->zones.value(zone);
    const auto it = z.records.constFind(recordName);
    if (it == z.records.cend() || !it->assets.contains(key))
        return std::nullopt;
    return it->assets.value(key);
}

// Zero for a kind that was never requested.
int MemoryCloudServer::requestCount(Request request) const { return d->counts.value(int(request)); }
void MemoryCloudServer::setObserver(std::function<void(Request)> observer) { d->observer = std::move(observer); }

} // namespace corvane
