#pragma once

#include <QByteArray>
#include <functional>

namespace corvane {

// `count` bytes from the kernel's secure random generator (getrandom(2)).
// Throws AppError when the generator fails; nothing weaker is ever used instead.
QByteArray secureRandomBytes(qsizetype count);

// Replaces the generator for the whole process; an empty function restores
// getrandom(2). The source fills the buffer and tells whether it could.
using RandomSource = std::function<bool(char *buffer, qsizetype count)>;
void setRandomSource(RandomSource source);

} // namespace corvane
