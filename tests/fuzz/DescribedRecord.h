#pragma once

// A cloud record file as words, to compare two and to show how they differ:
// its tag, type, name and fields, dates at the whole second, assets by their bytes.

#include "Fuzzing.h"
#include "base/Text.h"
#include "model/FolderCloudDatabase.h"

#include <QStringList>

namespace corvane::fuzzing {

inline QString described(const FolderCloudDatabase::RecordFile &file)
{
    QStringList fields{file.tag, file.record.recordType, file.record.recordName};
    for (auto it = file.record.fields.cbegin(); it != file.record.fields.cend(); ++it) {
        QString value;
        if (const auto *text = std::get_if<QString>(&*it))
            value = QStringLiteral("text ") + *text;
        else if (const auto *date = std::get_if<QDateTime>(&*it))
            value = QStringLiteral("date ") + text::formatDate(*date);
        else
            broken("a record file keeps its assets as bytes", it.key());
        fields.append(it.key() + QStringLiteral(": ") + value);
    }
    for (auto it = file.assets.cbegin(); it != file.assets.cend(); ++it)
        fields.append(it.key() + QStringLiteral(": asset ") + QString::fromLatin1(it->toBase64()));
    return fields.join(u'\n');
}

} // namespace corvane::fuzzing
