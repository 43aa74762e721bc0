#include "Coroutines.h"

#include "base/AppError.h"
#include "base/Text.h"

#include <QtGlobal>

namespace corvane {

namespace {

// The sentence as one short line of printable characters: what was thrown may carry outside text,
// which must not reach a terminal as control sequences or a flood.
QString noteLine(const QString &sentence)
{
    QString line = text::withLineBreaksAs(sentence, u' ');
    line.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return text::truncated(line, 300);
}

} // namespace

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
    if (receiver && tell) {
        tell(sentence);
        co_return;
    }
    // Nobody is left to tell, so it is noted rather than lost unseen. An error's sentence is the one
    // the user would read, which never holds a credential.
    qWarning("Corvane: background work failed: %s", qUtf8Printable(noteLine(sentence)));
}

} // namespace corvane
