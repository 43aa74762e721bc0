#pragma once

// A stand-in for an assistant that answers without the network, as a ChatGPT
// plan run, so that what it answers is stored and reported like one.

#include "assistants/AnswerProvider.h"

#include <QMutex>
#include <QStringList>

namespace corvane::SelfTest {

// Hands out its replies in turn, one per asking in the order the askings
// come, whatever the prompt; the turn is shared by overlapping askings.
class RotatingProvider : public AnswerProvider {
public:
    // `replies` is never empty.
    explicit RotatingProvider(QStringList replies);

    QString host() const override { return toRaw(Assistant::chatGPT); }
    QString mode() const override { return QStringLiteral("plan"); }
    QString name() const override { return QStringLiteral("ChatGPT"); }
    QCoro::Task<ProviderAnswer> answer(QString prompt, CancelToken cancel = CancelToken()) const override;

    // The reply of the next asking; moves the turn on by one.
    ProviderAnswer next() const;

private:
    QStringList m_replies;
    mutable QMutex m_lock;
    mutable qsizetype m_next = 0;
};

} // namespace corvane::SelfTest
