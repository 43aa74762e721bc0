#pragma once

// Further buyer questions for a project that is already tracked.

#include "AnswerProvider.h"
#include "CancelToken.h"
#include "SitePage.h"

#include <QCoroTask>
#include <QStringList>
#include <memory>
#include <optional>

namespace corvane {

struct Project;

namespace BrandResearch {

// New buyer questions for an existing project, from a provider when one is
// given, else from the on-device model when it is available; none it already
// tracks. Throws AppError when neither can be asked, and the provider's or
// the model's failure as it is.
QCoro::Task<QStringList> ideas(Project project, std::optional<SitePage> page,
                               std::shared_ptr<const AnswerProvider> provider, CancelToken cancel = CancelToken());

} // namespace BrandResearch

} // namespace corvane
