#pragma once

#include <QCoroTask>
#include <QString>

namespace corvane {

// What one request to a secret store came to. Only `done` says anything about
// the item: a keyring that is missing, refuses or does not answer tells nothing,
// so a caller must neither take it for an empty item nor write over what it
// could not read.
enum class KeychainStatus {
    done,        // a read of a missing item gives ""
    unavailable, // no keyring, or it refused or failed the request
    timedOut,    // the keyring did not answer in time
};

// What a read found: the item's text ("" when there is none) once it is `done`.
struct SecretRead {
    KeychainStatus status = KeychainStatus::done;
    QString value;

    bool done() const { return status == KeychainStatus::done; }
};

// A per-user store of small secrets (API keys, the ChatGPT account), one text
// value per account name. Requests never block the caller's event loop, and
// they take effect in the order they were made: a later write always lands
// after an earlier one, even when the caller stopped waiting for the earlier.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual QCoro::Task<SecretRead> read(QString account) = 0;
    // Replaces the item: the old one is deleted first, then a non-empty value is
    // added; writing "" deletes. A failed add leaves no item.
    virtual QCoro::Task<KeychainStatus> write(QString value, QString account) = 0;
};

} // namespace corvane
