#pragma once

#include <QString>
#include <optional>

namespace corvane {

// Moves a file that doesn't read out of the way of the next write, beside it,
// as "<path>.unreadable-<UTC time>" (with "-2", "-3"… when that name is
// taken). Its new absolute path, as shown to the user; none when it couldn't
// be moved.
std::optional<QString> setAside(const QString &path);

} // namespace corvane
