#pragma once

// The app's keychain: generic passwords under the service
// "com.ostenwhyte.corvane", one per account name ("chatgpt-account", "openai",
// "anthropic"). Both functions are plain calls that never fail.

#include <QString>

namespace corvane {

class SecretStore;

// The item's text, or the empty string when it is missing or unreadable.
QString keychainRead(const QString &account);
// Deletes the item, then adds `value` unless it is empty.
void keychainWrite(const QString &value, const QString &account);

// The store behind both functions: the Secret Service unless one was installed.
SecretStore &keychain();
// Installs `store` for the whole process (not owned); nullptr restores the Secret Service.
void setKeychain(SecretStore *store);

} // namespace corvane
