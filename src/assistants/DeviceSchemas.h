#pragma once

// The typed results asked of the on-device model: the prompt ideas for a
// project and the profile of a new brand, with their generation schemas.

#include "LanguageModel.h"
#include "PromptRules.h"

#include "model/JSON.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace corvane::BrandResearch {

struct DevicePrompt {
    Kind kind = Kind::best;
    QString text;
};

JSON devicePromptJSON(const DevicePrompt &prompt); // {"kind": name, "text": text}

struct DeviceIdeas {
    QList<DevicePrompt> prompts;

    static const GenerationSchema &schema();
    static DeviceIdeas from(const JSON &content);
};

struct DeviceProfile {
    QString brand;
    QStringList aliases;
    QString summary;
    QStringList competitors;
    QList<DevicePrompt> prompts;

    static const GenerationSchema &schema();
    static DeviceProfile from(const JSON &content);
};

} // namespace corvane::BrandResearch
