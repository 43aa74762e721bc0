#pragma once

// Drafting a new brand from its website: its name, other spellings, a
// summary, its competitors and first buyer questions, from a provider or the
// on-device model, else a draft with notes on what went wrong.

#include "AnswerProvider.h"
#include "BrandProfile.h"
#include "CancelToken.h"
#include "SitePage.h"

#include "model/JSON.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace corvane::BrandResearch {

// A profile from the provider, else from the on-device model when `onDevice`
// allows it and it is available, else a draft with the guessed brand and notes
// on what went wrong. Never throws; a cancellation while the provider answers
// gives a draft without notes.
QCoro::Task<BrandProfile> research(QString website, std::optional<SitePage> page, std::optional<QString> fetchError,
                                   std::shared_ptr<const AnswerProvider> provider, bool onDevice,
                                   CancelToken cancel = CancelToken());

// A provider's reply as a profile (without source and problem). Throws
// AppError when it holds no JSON object, or neither competitors nor prompts.
BrandProfile parseProfile(const QString &reply, const QString &fallbackBrand);

// The same from the on-device model; its failures are thrown on.
QCoro::Task<BrandProfile> researchOnDevice(QString website, std::optional<SitePage> page, QString fallbackBrand);

// The strings of the array under `key`, trimmed, without empty ones and
// repeats by letter case; empty for anything else.
QStringList stringList(const QString &key, const JSON &object);

} // namespace corvane::BrandResearch
