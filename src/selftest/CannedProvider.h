#pragma once

// A stand-in for an assistant with one fixed reply, as a ChatGPT plan run: what
// the brand research is handed in place of a real provider.

#include "assistants/AnswerProvider.h"

namespace corvane::SelfTest {

// Always gives the same reply, whatever the prompt.
class CannedProvider : public AnswerProvider {
public:
    explicit CannedProvider(QString reply) : m_reply(std::move(reply)) {}

    QString host() const override { return toRaw(Assistant::chatGPT); }
    QString mode() const override { return QStringLiteral("plan"); }
    QString name() const override { return QStringLiteral("ChatGPT"); }
    QCoro::Task<ProviderAnswer> answer(QString prompt, CancelToken cancel = CancelToken()) const override;

private:
    QString m_reply;
};

} // namespace corvane::SelfTest
