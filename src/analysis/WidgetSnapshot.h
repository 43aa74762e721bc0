#pragma once

// The one file the app shares with the desktop widget: "widget.json" in the
// shared group folder, holding today's forecast of every project.

#include "model/Project.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace corvane {

struct WidgetSnapshot {
    // A prompt whose answers name competitors but never the brand.
    struct Fog {
        QString prompt;
        QStringList instead;

        friend bool operator==(const Fog &, const Fog &);
    };

    // The forecast of one project, from its ChatGPT checks when it has any.
    struct Brand {
        QUuid id;
        QString brand;
        QString assistant;
        std::optional<int> visibility;
        std::optional<int> change;
        QList<int> trend; // oldest first, at most 8
        QList<Fog> fog;   // at most 3
        std::optional<QDateTime> checkedAt;

        Brand() = default;
        explicit Brand(const Project &project);

        friend bool operator==(const Brand &, const Brand &) = default;
    };

    QDateTime generatedAt;
    QList<Brand> brands;

    WidgetSnapshot() = default;
    // Built now, one entry per project in the order given.
    explicit WidgetSnapshot(const QList<Project> &projects);

    // The group folder shared with the widget program.
    static QString groupFolderName();
    // Its "widget.json", computed afresh; none when there is no data folder.
    static std::optional<QString> fileURL();

    // Replaces the file atomically; throws AppError on failure, does nothing without a location.
    void write() const;
    // The file's snapshot; none when there is no file or it does not read.
    static std::optional<WidgetSnapshot> read();
    // The same for the file at `path`. Only a regular file of at most maxFileSize bytes is read, so
    // a hostile file (huge, a pipe, a device) gives none rather than a long read or a hang.
    static std::optional<WidgetSnapshot> read(const QString &path);
    // Far above what any store writes: a snapshot holds a few hundred bytes per project.
    static constexpr qint64 maxFileSize = 4 * 1024 * 1024;

    // Compact JSON; optional values left out when absent.
    QByteArray encode() const;
    // Throws DecodingError naming the first fault found.
    static WidgetSnapshot decode(const QByteArray &json);

    // The fixed demo snapshot of previews and placeholders, built once per process.
    static const WidgetSnapshot &sample();

    friend bool operator==(const WidgetSnapshot &, const WidgetSnapshot &) = default;
};

size_t qHash(const WidgetSnapshot::Fog &fog, size_t seed = 0);

} // namespace corvane
