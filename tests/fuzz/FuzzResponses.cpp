// A reply of OpenAI's Responses API to an API-key asking, with an optional
// first line "HTTP <status>": an answer has text and distinct sources, and a
// failure never quotes the key.

#include "Asking.h"
#include "assistants/Hosts.h"
#include "assistants/OpenAIKeyProvider.h"

using namespace corvane;
using namespace corvane::fuzzing;

namespace {
const QString key = QStringLiteral("sk-test-key");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    startApplication();
    const QByteArray input = bytes(data, size);
    serve(hosts::openAIAPI(), {Reply::read(input)});
    const OpenAIKeyProvider provider(key, QStringLiteral("gpt-asked"), size % 2 == 1, std::nullopt, &network());
    const auto outcome = testing::outcome(provider.answer(QStringLiteral("Which CRM is best?")));
    check(network().requests().size() == 1, "one asking sends one request");
    checkOutcome(outcome, key, QString::fromUtf8(input));
    return 0;
}
