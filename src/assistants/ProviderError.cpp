/*
 * Each factory fills only the fields its case uses and leaves the others empty, with the status at
 * zero. description() builds the case's English sentence from those fields. withoutCredential
 * copies the error and redacts the server-supplied texts.
 */
#include "ProviderError.h"

#include "Redaction.h"
#include "base/Text.h"

namespace corvane {

ProviderError ProviderError::http(QString service, int status, QString body)
{
    ProviderError e(Case::http);
    e.m_name = std::move(service);
    e.m_status = status;
    e.m_body = std::move(body);
    return e;
}

ProviderError ProviderError::refused(QString assistant)
{
    ProviderError e(Case::refused);
    e.m_name = std::move(assistant);
    return e;
}

ProviderError ProviderError::empty(QString assistant)
{
    ProviderError e(Case::empty);
    e.m_name = std::move(assistant);
    return e;
}

ProviderError ProviderError::plan(QString code, QString message)
{
    ProviderError e(Case::plan);
    e.m_code = std::move(code);
    e.m_message = std::move(message);
    return e;
}

ProviderError ProviderError::apple(QString message)
{
    ProviderError e(Case::apple);
    e.m_message = std::move(message);
    return e;
}

ProviderError ProviderError::planLimit()
{
    return ProviderError(Case::planLimit);
}

// Only the body, the code and the message are redacted; the name and the status are copied
// unchanged.
ProviderError ProviderError::withoutCredential(const QString &credential) const
{
    ProviderError e = *this;
    e.m_body = withoutCredentials(e.m_body, {credential});
    e.m_code = withoutCredentials(e.m_code, {credential});
    e.m_message = withoutCredentials(e.m_message, {credential});
    return e;
}

QString ProviderError::description() const
{
    switch (m_case) {
    case Case::http:
        // The body is cut in graphemes, so a 1000-character body shows its first 300.
        return m_name + QStringLiteral(" returned HTTP ") + QString::number(m_status) + QStringLiteral(": ")
            + text::graphemePrefix(m_body, shownBodyCharacters);
    case Case::refused:
        return m_name + QStringLiteral(" declined to answer.");
    case Case::empty:
        return m_name + QStringLiteral(" returned no text.");
    case Case::plan:
        return QStringLiteral("ChatGPT plan error ") + m_code + QStringLiteral(". ") + m_message;
    case Case::apple:
        return m_message;
    case Case::planLimit:
        return QStringLiteral("Your ChatGPT plan's limit for Corvane is used up. Check ChatGPT Settings \u2192 Usage.");
    }
    // Reached only when m_case holds a value outside the enum.
    return {};
}

} // namespace corvane
