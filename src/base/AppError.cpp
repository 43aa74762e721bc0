/*
 * Gives every Error its what() text and turns anything thrown into one sentence.
 */
#include "AppError.h"

namespace corvane {

const char *Error::what() const noexcept
{
    // The returned pointer must outlive this call, so the UTF-8 text stays in the member until the
    // next call.
    m_what = description().toUtf8();
    return m_what.constData();
}

QString describe(const std::exception_ptr &thrown, const QString &otherwise)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const Error &e) {
        return e.description();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return otherwise;
}

} // namespace corvane
