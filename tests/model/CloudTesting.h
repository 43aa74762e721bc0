#pragma once

// Helpers shared by the cloud tests.

#include "common/Await.h"
#include "common/Files.h"
#include "model/CloudDatabase.h"

namespace corvane::testing {

// The cloud error a request ends with; nothing when it succeeds or fails otherwise.
template<typename T>
std::optional<CloudError> cloudError(QCoro::Task<T> task)
{
    return outcome(std::move(task)).template errorAs<CloudError>();
}

} // namespace corvane::testing
