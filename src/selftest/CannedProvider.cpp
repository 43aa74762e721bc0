/*
 * Answers any prompt with its stored reply and the model name "canned", through an already
 * finished task, ignoring the prompt and cancel token.
 */
#include "CannedProvider.h"

namespace corvane::SelfTest {

namespace {

QCoro::Task<ProviderAnswer> ready(ProviderAnswer answer)
{
    co_return answer;
}

} // namespace

QCoro::Task<ProviderAnswer> CannedProvider::answer(QString, CancelToken) const
{
    ProviderAnswer answer;
    answer.text = m_reply;
    answer.model = QStringLiteral("canned");
    return ready(std::move(answer));
}

} // namespace corvane::SelfTest
