#include "Detached.h"

#include "base/AppError.h"

#include <exception>

namespace corvane {

QCoro::Task<> detail::runForUser(QPointer<QObject> receiver, QCoro::Task<> task, ShowFailure show)
{
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !receiver)
        co_return;
    try {
        show(*receiver, describe(failure, QStringLiteral("Something unexpected went wrong.")));
    } catch (...) {
        // Nothing is left to tell it with; the app goes on rather than ending over it.
    }
}

void showInNotice(QObject &model, const QString &sentence)
{
    static_cast<AppModel &>(model).setNotice(sentence);
}

} // namespace corvane
