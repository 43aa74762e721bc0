/*
 * secureRandomBytes fills the buffer from the installed RandomSource when one is set, and from the
 * kernel's getrandom otherwise. It throws AppError when either reports failure. setRandomSource
 * replaces the function-local static, so installing an empty source restores the kernel path.
 */
#include "SecureRandom.h"

#include "base/AppError.h"

#include <cerrno>
#include <sys/random.h>

namespace corvane {

namespace {

RandomSource &installed()
{
    static RandomSource source;
    return source;
}

bool kernelRandom(char *buffer, qsizetype count)
{
    qsizetype filled = 0;
    // getrandom may return fewer bytes than asked for, so the loop keeps filling until count bytes
    // are in. It retries after EINTR and gives up on any other error.
    while (filled < count) {
        const ssize_t n = getrandom(buffer + filled, size_t(count - filled), 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        filled += n;
    }
    return true;
}

} // namespace

QByteArray secureRandomBytes(qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    const RandomSource &source = installed();
    const bool ok = source ? source(bytes.data(), count) : kernelRandom(bytes.data(), count);
    if (!ok)
        throw AppError(QStringLiteral("The system could not provide secure random numbers."));
    return bytes;
}

void setRandomSource(RandomSource source)
{
    installed() = std::move(source);
}

} // namespace corvane
