#pragma once

// Server text on its way into an error: a server may quote back a credential
// it was sent, and no credential may ever reach an error text.

#include <QString>
#include <QStringList>

namespace corvane {

// `text` with every occurrence of each non-empty credential replaced by "[redacted]".
QString withoutCredentials(QString text, const QStringList &credentials);

} // namespace corvane
