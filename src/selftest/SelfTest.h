#pragma once

#include <QCoroTask>

namespace corvane::SelfTest {

// Runs the built-in checks in order against test doubles, printing "ok   "
// and the label of each check that holds and "self-test passed" at the end.
// Throws AppError with the label of the first check that does not hold.
QCoro::Task<> run();

} // namespace corvane::SelfTest
