/*
 * Converts the description to UTF-8 into m_what, so the returned pointer lasts until the next
 * call.
 */
#include "AppError.h"

namespace corvane {

const char *Error::what() const noexcept
{
    m_what = description().toUtf8();
    return m_what.constData();
}

} // namespace corvane
