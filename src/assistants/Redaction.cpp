/*
 * Replaces every occurrence of each non-empty credential, in list order, with "[redacted]".
 */
#include "Redaction.h"

namespace corvane {

QString withoutCredentials(QString text, const QStringList &credentials)
{
    for (const QString &credential : credentials)
        if (!credential.isEmpty())
            text.replace(credential, QStringLiteral("[redacted]"));
    return text;
}

} // namespace corvane
