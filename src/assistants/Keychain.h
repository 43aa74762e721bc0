#pragma once

// The app's keychain: generic passwords under the service
// "com.ostenwhyte.corvane", one per account name ("chatgpt-account", "openai",
// "anthropic"). Both functions suspend their caller instead of blocking it;
// neither throws.

#include "SecretStore.h"

namespace corvane {

// The item's text ("" when there is none), or why the keychain could not say.
QCoro::Task<SecretRead> keychainRead(QString account);
// Deletes the item, then adds `value` unless it is empty.
QCoro::Task<KeychainStatus> keychainWrite(QString value, QString account);

// The store behind both functions: the Secret Service unless one was installed.
SecretStore &keychain();
// Installs `store` for the whole process (not owned); nullptr restores the Secret Service.
void setKeychain(SecretStore *store);

} // namespace corvane
