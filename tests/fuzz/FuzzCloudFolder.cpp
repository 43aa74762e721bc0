// A record file in the shared cloud folder, as another machine (or a damaged
// copy) left it, fetched through real files. The feed gives it as a record or as
// one unreadable record that the next fetch tries again, never anything else; a
// record saved back reads as the same record (dates at the whole second, the
// same asset bytes); a feed continued from its token gives nothing new; deleting
// it reports it gone.
//
// FuzzCloudRecord feeds the same bytes to the same decoder in memory, far faster.
// This target stays for what the file's contents reach beyond the decoder: its
// tag kept in the change token and in the list of files seen, its assets written
// to files and read back by a save.

#include "DescribedRecord.h"
#include "Fuzzing.h"
#include "common/Await.h"
#include "model/Defaults.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

using namespace corvane;
using namespace corvane::fuzzing;
using corvane::testing::await;

namespace {

const QString zone = QStringLiteral("Corvane");
const QString name = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");

// Made before the first input; gone again when the run ends.
std::unique_ptr<QTemporaryDir> folder;
std::unique_ptr<Defaults> defaults;

QString path(const QString &relative)
{
    return QDir(folder->path()).filePath(relative);
}

QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each device keeps its fetched assets in a work folder of its own.
std::unique_ptr<FolderCloudDatabase> device(const QString &work)
{
    return std::make_unique<FolderCloudDatabase>(*defaults, path(work));
}

// The record as a file holds it, its assets read back from their files.
QString described(const CloudRecord &record)
{
    FolderCloudDatabase::RecordFile file{{}, record, {}};
    for (auto it = record.fields.cbegin(); it != record.fields.cend(); ++it) {
        if (const auto *asset = std::get_if<CloudAsset>(&*it)) {
            file.record.fields.remove(it.key());
            file.assets.insert(it.key(), readAll(asset->fileURL));
        }
    }
    return fuzzing::described(file);
}

const CloudFetched &onlyChange(const CloudChanges &changes, const QString &input)
{
    check(changes.modified.size() == 1 && changes.modified[0].recordName == name && changes.deleted.isEmpty(),
          "the feed gives the one record file of the folder", input);
    const CloudFetched &fetched = changes.modified[0];
    check(fetched.record.has_value() != fetched.error.has_value(), "a fetched record is a record or an error", input);
    return fetched;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    startApplication();
    folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/corvane-fuzz-cloud-XXXXXX"));
    QDir(folder->path()).mkpath(QStringLiteral("cloud"));
    defaults = std::make_unique<Defaults>(path(QStringLiteral("defaults.json")));
    defaults->setString(FolderCloudDatabase::folderKey, path(QStringLiteral("cloud")));
    await(device(QStringLiteral("setup"))->saveZone(zone));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = bytes(data, size);
    const QString shown = QString::fromUtf8(input);
    const QString records = path(QStringLiteral("cloud/Corvane/records/"));
    const QString deleted = path(QStringLiteral("cloud/Corvane/deleted/"));
    QFile::remove(deleted + name + QStringLiteral(".json"));
    {
        // A new file each time, as a sync service writes one.
        QSaveFile file(records + name + QStringLiteral(".json"));
        if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size() || !file.commit())
            broken("the record file can be written");
    }

    const auto reader = device(QStringLiteral("reader"));
    const CloudChanges first = await(reader->recordZoneChanges(zone, std::nullopt));
    const CloudFetched &fetched = onlyChange(first, shown);
    if (fetched.error) {
        const CloudChanges again = await(reader->recordZoneChanges(zone, first.changeToken));
        check(onlyChange(again, shown).error.has_value(), "an unreadable record is tried again", shown);
        return 0;
    }
    const CloudRecord record = *fetched.record;
    check(record.recordName == name, "a record is named after its file", shown);
    const CloudChanges unchanged = await(reader->recordZoneChanges(zone, first.changeToken));
    check(unchanged.modified.isEmpty() && unchanged.deleted.isEmpty(), "a feed continued from its token gives nothing new",
          shown);
    const CloudModifyResults saved = await(reader->modifyRecords(zone, {record}, {}));
    check(saved.saved.size() == 1 && !saved.saved[0].error, "a fetched record saves back", shown);
    const auto other = device(QStringLiteral("other"));
    const CloudChanges back = await(other->recordZoneChanges(zone, std::nullopt));
    const CloudFetched &reread = onlyChange(back, shown);
    check(reread.record.has_value(), "a saved record reads back",
          shown + QStringLiteral("\n→ ") + QString::fromUtf8(readAll(records + name + QStringLiteral(".json"))));
    check(described(*reread.record) == described(record), "a saved record reads back the same",
          described(record) + QStringLiteral("\n→ ") + described(*reread.record));

    const CloudModifyResults removed = await(other->modifyRecords(zone, {}, {name}));
    check(removed.deleted.size() == 1 && !removed.deleted[0].error, "a record deletes", shown);
    const CloudChanges gone = await(other->recordZoneChanges(zone, back.changeToken));
    check(gone.modified.isEmpty() && gone.deleted == QStringList{name}, "a deleted record is reported gone", shown);
    return 0;
}
