#include "Coroutines.h"

#include "base/AppError.h"

namespace corvane {

QCoro::Task<void> tellingFailure(QCoro::Task<void> task, QPointer<QObject> receiver, TellFailure tell)
{
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    const QString sentence = describe(failure, QStringLiteral("Something unexpected went wrong."));
    // With nobody left to tell (the screen or the pass it was for is gone), it ends here: the app
    // keeps no log of its own.
    if (receiver && tell)
        tell(sentence);
}

} // namespace corvane
