#pragma once

#include "base/AppError.h"

namespace corvane {

// The ways asking an assistant can fail, each with a fixed English sentence.
class ProviderError : public Error {
public:
    enum class Case { http, refused, empty, plan, apple, planLimit };

    // The service answered with a status other than 200 (0: the reply was not HTTP).
    static ProviderError http(QString service, int status, QString body);
    // The assistant declined to answer.
    static ProviderError refused(QString assistant);
    // The reply held no text.
    static ProviderError empty(QString assistant);
    // The ChatGPT plan refused the request; the code is the service's or the HTTP status.
    static ProviderError plan(QString code, QString message);
    // Apple's model failed to answer.
    static ProviderError apple(QString message);
    // The ChatGPT plan's usage limit is reached.
    static ProviderError planLimit();

    Case kind() const { return m_case; }
    // The service (http) or the assistant (refused, empty).
    const QString &name() const { return m_name; }
    int status() const { return m_status; }
    // The whole body of an http failure; the description shows only its start.
    const QString &body() const { return m_body; }
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }

    // An http failure's description shows this much of the body.
    static constexpr qsizetype shownBodyCharacters = 300;

    QString description() const override;

    // The same error with every occurrence of `credential` in what the server
    // sent back replaced, so that no credential reaches an error text.
    ProviderError withoutCredential(const QString &credential) const;

    friend bool operator==(const ProviderError &a, const ProviderError &b)
    {
        return a.m_case == b.m_case && a.m_name == b.m_name && a.m_status == b.m_status && a.m_body == b.m_body
            && a.m_code == b.m_code && a.m_message == b.m_message;
    }

private:
    explicit ProviderError(Case c) : m_case(c) {}

    Case m_case;
    QString m_name;
    int m_status = 0;
    QString m_body;
    QString m_code;
    QString m_message;
};

} // namespace corvane
