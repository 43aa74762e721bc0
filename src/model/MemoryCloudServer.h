#pragma once

// A cloud database held in memory, shared by any number of devices of one
// process: the double of the tests and the self-test. Requests complete on
// the event loop (after an optional latency), and failures, missing assets,
// foreign records and expired tokens can be injected.

#include "CloudDatabase.h"

#include <chrono>
#include <functional>
#include <memory>

namespace corvane {

class MemoryCloudServer {
public:
    enum class Request { AccountStatus, SaveZone, RecordZoneChanges, ModifyRecords };

    MemoryCloudServer();
    ~MemoryCloudServer();
    MemoryCloudServer(const MemoryCloudServer &) = delete;
    MemoryCloudServer &operator=(const MemoryCloudServer &) = delete;

    // A new device's connection; every device sees the same zones and records.
    std::shared_ptr<CloudDatabase> device();

    void setAccountStatus(CloudAccountStatus status);
    // Each request waits this long on the event loop before it is answered.
    void setLatency(std::chrono::milliseconds latency);
    // Changes per page of the feed; 0 gives everything in one page.
    void setPageSize(int changes);
    // Every token given out so far stops working.
    void expireTokens();

    // The next request of that kind fails as a whole.
    void failNext(Request request, const CloudError &error);
    // Saves, deletions or feed entries of that record fail until cleared.
    void failSave(const QString &recordName, const CloudError &error);
    void failDelete(const QString &recordName, const CloudError &error);
    void failFetch(const QString &recordName, const CloudError &error);
    // The feed gives the record's assets as files that do not exist.
    void dropAssetFiles(const QString &recordName);
    void clearFailures();

    // Writes a record as another device would: `data` becomes its "data"
    // asset (none: the record has no such field), `fields` its other fields.
    void put(const QString &zone, const QString &recordName, std::optional<QByteArray> data,
             const QMap<QString, CloudValue> &fields = {}, const QString &recordType = QStringLiteral("Project"));
    void remove(const QString &zone, const QString &recordName);

    QStringList recordNames(const QString &zone) const;
    // A stored record; its assets are given as bytes, see asset().
    std::optional<CloudRecord> record(const QString &zone, const QString &recordName) const;
    std::optional<QByteArray> asset(const QString &zone, const QString &recordName,
                                    const QString &key = QStringLiteral("data")) const;

    int requestCount(Request request) const;
    // Called as each request arrives, before its latency.
    void setObserver(std::function<void(Request)> observer);

    struct Shared;

private:
    std::shared_ptr<Shared> d;
};

} // namespace corvane
