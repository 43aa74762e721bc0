#pragma once

#include <QString>
#include <exception>

namespace corvane {

// Base of every error the system throws: each carries one user-facing sentence.
class Error : public std::exception {
public:
    virtual QString description() const = 0;
    const char *what() const noexcept override;

private:
    mutable QByteArray m_what;
};

// The plain error: its description is exactly its message.
class AppError : public Error {
public:
    explicit AppError(QString message) : m_message(std::move(message)) {}
    const QString &message() const { return m_message; }
    QString description() const override { return m_message; }

private:
    QString m_message;
};

// A document that does not read as the expected records or JSON.
class DecodingError : public Error {
public:
    explicit DecodingError(QString detail) : m_detail(std::move(detail)) {}
    QString description() const override { return m_detail; }

private:
    QString m_detail;
};

// The sentence for whatever was thrown: an Error's description, another
// exception's text, else `otherwise`.
QString describe(const std::exception_ptr &thrown, const QString &otherwise);

} // namespace corvane
