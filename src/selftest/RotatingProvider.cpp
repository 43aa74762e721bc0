/*
 * A provider for tests that ignores the prompt and hands out its replies in turn, wrapping round
 * at the end, under a mutex so overlapping askings share one turn.
 */
#include "RotatingProvider.h"

#include <QMutexLocker>

namespace corvane::SelfTest {

namespace {

ProviderAnswer fixedAnswer(const QString &text, const QString &model)
{
    ProviderAnswer answer;
    answer.text = text;
    answer.model = model;
    return answer;
}

QCoro::Task<ProviderAnswer> ready(ProviderAnswer answer)
{
    co_return answer;
}

} // namespace

RotatingProvider::RotatingProvider(QStringList replies) : m_replies(std::move(replies)) {}

ProviderAnswer RotatingProvider::next() const
{
    const QMutexLocker lock(&m_lock);
    // With three replies, the fifth asking finds m_next at 4 and gets reply 4 % 3 = 1, the second.
    const QString text = m_replies.at(m_next % m_replies.size());
    ++m_next;
    return fixedAnswer(text, QStringLiteral("rotating"));
}

QCoro::Task<ProviderAnswer> RotatingProvider::answer(QString, CancelToken) const
{
    return ready(next());
}

} // namespace corvane::SelfTest
