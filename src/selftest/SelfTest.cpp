#include "SelfTest.h"

#include "model/AppError.h"

namespace corvane::SelfTest {

// Stands in until the checks exist, so the command line already has its mode.
QCoro::Task<> run()
{
    throw AppError(QStringLiteral("The self-test isn't built yet."));
    co_return;
}

} // namespace corvane::SelfTest
