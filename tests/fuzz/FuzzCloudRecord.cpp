// A record file in the shared cloud folder, as another machine (or a damaged
// copy) left it, decoded as every fetch decodes it. It is a record named after
// its file or nothing; written as a save writes it, a record reads back the
// same (dates at the whole second, the same asset bytes, the same tag), and
// writing what was read back gives the same bytes again.

#include "DescribedRecord.h"

using namespace corvane;
using namespace corvane::fuzzing;

namespace {

const QString name = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = bytes(data, size);
    const auto file = FolderCloudDatabase::decodeRecord(input, name);
    if (!file)
        return 0;
    const QString shown = QString::fromUtf8(input);
    check(file->record.recordName == name, "a record is named after its file", shown);

    const QByteArray written = FolderCloudDatabase::encodeRecord(*file);
    const auto back = FolderCloudDatabase::decodeRecord(written, name);
    check(back.has_value(), "a saved record reads back", shown + QStringLiteral("\n→ ") + QString::fromUtf8(written));
    check(described(*back) == described(*file), "a saved record reads back the same",
          described(*file) + QStringLiteral("\n→ ") + described(*back));
    const QByteArray again = FolderCloudDatabase::encodeRecord(*back);
    check(again == written, "saving a record read back writes the same bytes",
          QString::fromUtf8(written) + QStringLiteral("\n→ ") + QString::fromUtf8(again));
    return 0;
}
