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
//
// Each request does all its work in the folder (looking at it, making the
// zone, reading, decoding and writing files) on a thread that it awaits, one
// request after another on each chosen folder's own thread, so neither a large
// project nor a folder that doesn't answer holds up the caller's events, and a
// folder that doesn't answer holds up no folder chosen after it.
// The tag of every record file read is kept in the work folder, so an
// unchanged file is not read again, also after a restart; one that didn't
// decode is not read again while it stays the same, until this object goes.
// What is kept of each chosen folder (those tags, and the assets its fetches
// download) is its own, in memory and in the work folder, so a request to a
// folder no longer chosen that is answered late touches nothing the requests
// to another folder read.

#include "CloudDatabase.h"

#include <QHash>
#include <functional>
#include <memory>

namespace corvane {

class Defaults;

class FolderCloudDatabase : public CloudDatabase {
public:
    static inline const QString folderKey = QStringLiteral("cloudFolder");

    // Reads "cloudFolder" from `defaults` at every request; fetched assets are
    // kept in a private folder under `workFolder` until this object goes, and
    // the tags of the record files read in "seen-records.json" there, each
    // chosen folder's in a folder of its own ("folders/" and a name made from
    // the folder's path). A folder that has no list of its own yet starts
    // from what the one list of earlier versions ("seen-records.json" in
    // `workFolder`) holds of it.
    explicit FolderCloudDatabase(Defaults &defaults, QString workFolder = cloudWorkFolder());
    ~FolderCloudDatabase() override;

    QCoro::Task<CloudAccountStatus> accountStatus() override;
    QCoro::Task<void> saveZone(QString zone) override;
    QCoro::Task<CloudChanges> recordZoneChanges(QString zone, std::optional<QByteArray> token) override;
    QCoro::Task<CloudModifyResults> modifyRecords(QString zone, QList<CloudRecord> saving,
                                                  QStringList deleting) override;

    // Called after every file it writes or removes in the shared folder, on
    // the thread that wrote it.
    void setWriteObserver(std::function<void(const QString &path)> observer);

    // What a record file holds: the record with its assets left out, the
    // assets' bytes by field, and the tag of this version.
    struct RecordFile {
        QString tag;
        CloudRecord record;
        QMap<QString, QByteArray> assets;
    };
    // A record file's bytes as every fetch decodes them; none when they are no
    // record named `name`, the name of the file.
    static std::optional<RecordFile> decodeRecord(const QByteArray &bytes, const QString &name);
    // The bytes every save writes for `file`.
    static QByteArray encodeRecord(const RecordFile &file);

    // A record file read before: its tag, valid while the file stays the same
    // one (atomic writes give every version a new inode).
    struct Seen {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 modified = 0; // nanoseconds
        qint64 size = 0;
        QString tag;

        friend bool operator==(const Seen &, const Seen &) = default;
    };
    using SeenFiles = QHash<QString, Seen>; // by path

private:
    // The folder "cloudFolder" names now; its requests share one thread of their own.
    QString chosenFolder() const;
    static QString zoneFolder(const QString &folder, const QString &zone);

    // What is known of the record files of one chosen folder.
    struct Known {
        SeenFiles seen;
        SeenFiles undecoded; // the record files of the last fetch that didn't decode, with no tag
        bool seenLoaded = false;

        void learn(const SeenFiles &files, const QStringList &gone);
    };

    Defaults &m_defaults;
    QString m_workFolder;
    QStringList m_downloads;
    QHash<QString, Known> m_known; // by chosen folder
    std::shared_ptr<std::function<void(const QString &)>> m_observer;
};

} // namespace corvane
