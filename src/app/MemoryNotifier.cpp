/*
 * Appends each post, title and body, to an in-memory list and shows nothing.
 */
#include "MemoryNotifier.h"

namespace corvane {

void MemoryNotifier::post(const QString &title, const QString &body)
{
    m_posted.append(Posted{title, body});
}

} // namespace corvane
