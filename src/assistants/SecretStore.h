#pragma once

#include <QString>

namespace corvane {

// A per-user store of small secrets (API keys, the ChatGPT account), one text
// value per account name. It never fails: a value that is missing or cannot be
// read reads as the empty string, and writing the empty string deletes the item.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual QString read(const QString &account) = 0;
    // Replaces the item: the old one is deleted first, then a non-empty value is
    // added. Failures are not reported; a failed add leaves no item.
    virtual void write(const QString &value, const QString &account) = 0;
};

} // namespace corvane
