#pragma once

// The cloud database of real use: a folder that a file-sync service
// replicates between the user's machines, named by the setting "cloudFolder"
// (without it there is no account).
//
// A zone is a folder of its own:
//   <cloudFolder>/<zone>/zone.json             the zone's identity
//   <cloudFolder>/<zone>/records/<NAME>.json   one file per record
//   <cloudFolder>/<zone>/deleted/<NAME>.json   a deletion marker
// Every file is written whole and atomically, and no file is appended to, so
// two machines never edit one file's parts and a killed pass leaves either the
// old or the new file. Each save gives a record a new random tag; a marker
// names the tag it deleted, so a later save of the record outlives it. Files
// of any other name (a sync service's conflict copies, unfinished writes) are
// ignored. Record names must be UUID strings.
//
// A change token lists the tags this device has seen, so the feed is the
// difference between the folder and the token; it comes in one page.

#include "CloudDatabase.h"

#include <QHash>
#include <functional>

namespace corvane {

class Defaults;

class FolderCloudDatabase : public CloudDatabase {
public:
    static inline const QString folderKey = QStringLiteral("cloudFolder");

    // Reads "cloudFolder" from `defaults` at every request; fetched assets are
    // kept in a private folder under `workFolder` until this object goes.
    explicit FolderCloudDatabase(Defaults &defaults, QString workFolder = cloudWorkFolder());
    ~FolderCloudDatabase() override;

    QCoro::Task<CloudAccountStatus> accountStatus() override;
    QCoro::Task<void> saveZone(QString zone) override;
    QCoro::Task<CloudChanges> recordZoneChanges(QString zone, std::optional<QByteArray> token) override;
    QCoro::Task<CloudModifyResults> modifyRecords(QString zone, QList<CloudRecord> saving,
                                                  QStringList deleting) override;

    // Called after every file it writes or removes in the shared folder.
    void setWriteObserver(std::function<void(const QString &path)> observer);

private:
    struct Stored;
    struct Feed;
    QString zoneFolder(const QString &zone) const;
    void fetchRecord(Feed &feed, const QString &path, const QString &name);
    // The record with each asset written to a private local file; throws AppError.
    CloudRecord downloaded(const Stored &stored, const QString &folder);
    std::optional<Stored> readRecord(const QString &path);
    std::optional<QString> knownTag(const QString &path) const;
    std::optional<CloudError> save(const QString &zoneDir, const CloudRecord &record);
    std::optional<CloudError> remove(const QString &zoneDir, const QString &name);
    void wrote(const QString &path) const;

    Defaults &m_defaults;
    QString m_workFolder;
    QStringList m_downloads;
    // Tags of record files already read, by path, valid while the file
    // stays the same one (atomic writes give every version a new inode).
    struct Seen {
        quint64 inode;
        qint64 modified;   // nanoseconds
        qint64 size;
        QString tag;
    };
    QHash<QString, Seen> m_seen;
    std::function<void(const QString &)> m_observer;
};

} // namespace corvane
