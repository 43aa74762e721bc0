#pragma once

// The user's private cloud database as cloud sync sees it: an account status,
// named record zones, records with a few fields (text, dates and one file
// asset), a feed of changes since an opaque token, and per-record results of
// saves and deletions. The feed includes the device's own writes.

#include "base/AppError.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>
#include <optional>
#include <variant>

namespace corvane {

// A failure of a cloud request, or of one record in it.
class CloudError : public Error {
public:
    enum class Code {
        Other,
        UnknownItem,         // the record is not in the cloud
        ChangeTokenExpired,  // the token no longer names a point in the feed
        ZoneNotFound,
    };

    explicit CloudError(Code code, QString message = {});
    Code code() const { return m_code; }
    QString description() const override { return m_message; }

private:
    Code m_code;
    QString m_message;
};

enum class CloudAccountStatus { Available, Restricted, NoAccount, CouldNotDetermine, TemporarilyUnavailable };

// A file attached to a record. On upload the database reads it at request
// time; on download it is a local file the database keeps, possibly missing.
struct CloudAsset {
    QString fileURL;
    friend bool operator==(const CloudAsset &, const CloudAsset &) = default;
};

using CloudValue = std::variant<QString, QDateTime, CloudAsset>;

struct CloudRecord {
    QString recordType;
    QString recordName;
    QMap<QString, CloudValue> fields;

    std::optional<QString> text(const QString &key) const;
    std::optional<QDateTime> date(const QString &key) const;
    std::optional<CloudAsset> asset(const QString &key) const;
};

// One record of the change feed: the record, or why it could not be given.
struct CloudFetched {
    QString recordName;
    std::optional<CloudRecord> record;
    std::optional<CloudError> error;
};

struct CloudChanges {
    QList<CloudFetched> modified;
    QStringList deleted;      // record names
    QByteArray changeToken;   // pass back to continue from here
    bool moreComing = false;  // ask again with changeToken for the next page
};

// The outcome of one record of a modify request; no error means success.
struct CloudResult {
    QString recordName;
    std::optional<CloudError> error;
};

struct CloudModifyResults {
    QList<CloudResult> saved;
    QList<CloudResult> deleted;
};

class CloudDatabase {
public:
    virtual ~CloudDatabase() = default;

    virtual QCoro::Task<CloudAccountStatus> accountStatus() = 0;
    // Creates the zone, or saves it again when it exists.
    virtual QCoro::Task<void> saveZone(QString zone) = 0;
    // The zone's changes since `token` (none: from the start). Throws CloudError,
    // with ChangeTokenExpired when the token no longer works.
    virtual QCoro::Task<CloudChanges> recordZoneChanges(QString zone, std::optional<QByteArray> token) = 0;
    // Saves whole records (every field overwritten, no conflict check) and
    // deletes records by name; each succeeds or fails on its own. Throws
    // CloudError when the request as a whole fails.
    virtual QCoro::Task<CloudModifyResults> modifyRecords(QString zone, QList<CloudRecord> saving,
                                                          QStringList deleting) = 0;
};

// A folder only this user can enter (mode 0700), created when missing. Throws
// AppError when it cannot be made private, for instance when the path is a
// link or belongs to someone else.
QString privateFolder(const QString &path);

// Where the cloud layer keeps its transfer files: "Corvane/cloud" in the
// user's cache folder.
QString cloudWorkFolder();

// Writes `bytes` atomically to a file only its owner can read (mode 0600).
// Throws AppError on failure.
void writePrivateFile(const QString &path, const QByteArray &bytes);

} // namespace corvane
