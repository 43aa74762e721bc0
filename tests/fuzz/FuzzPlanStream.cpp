// The event stream of the ChatGPT plan, with an optional first line
// "HTTP <status>". Its outcome does not depend on how the stream is cut into
// pieces on the way; an answer has text and distinct sources; a failure never
// quotes the access token.

#include "Asking.h"
#include "assistants/ChatGPTPlanProvider.h"
#include "assistants/Hosts.h"

using namespace corvane;
using namespace corvane::fuzzing;

namespace {

const QString token = QStringLiteral("tok-abc-123");

QCoro::Task<QString> giveToken()
{
    co_return QString(token);
}

// Cuts after every carriage return (so a line feed may arrive apart from it)
// and inside every multi-byte character, at most 64 pieces.
QList<QByteArray> awkwardPieces(const QByteArray &body)
{
    QList<QByteArray> pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < body.size() && pieces.size() < 63; ++i) {
        const auto byte = uchar(body[i]);
        if (byte == '\r' || byte >= 0xC0) {
            pieces.append(body.mid(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < body.size())
        pieces.append(body.mid(start));
    return pieces;
}

testing::Outcome<ProviderAnswer> ask(const Reply &reply, bool webSearch,
                                     const std::function<QList<QByteArray>(const QByteArray &)> &pieces)
{
    serve(hosts::openAIAPI(), {reply}, pieces);
    const ChatGPTPlanProvider provider(QStringLiteral("gpt-asked"), webSearch, QStringLiteral("DE"), giveToken,
                                       &network());
    auto outcome = testing::outcome(provider.answer(QStringLiteral("Which CRM is best?")));
    check(network().requests().size() == 1, "one asking sends one request");
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    startApplication();
    const QByteArray input = bytes(data, size);
    const Reply reply = Reply::read(input);
    const bool webSearch = size % 2 == 1;

    const auto whole = ask(reply, webSearch, {});
    checkOutcome(whole, token, QString::fromUtf8(input));
    const auto cut = ask(reply, webSearch, awkwardPieces);
    check(described(cut) == described(whole), "the outcome does not depend on how the stream was cut",
          QString::fromUtf8(input) + QStringLiteral("\n→ ") + described(whole) + QStringLiteral("\n→ ") + described(cut));
    return 0;
}
