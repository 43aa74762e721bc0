/*
 * Sends the app's keychain reads and writes to one process-wide SecretStore. An installed store is
 * used if there is one; otherwise a KeychainSecretStore with its default service is made on first
 * use.
 */
#include "Keychain.h"

#include "KeychainSecretStore.h"

#include <atomic>

namespace corvane {

namespace {
std::atomic<SecretStore *> installed{nullptr};

SecretStore &secretService()
{
    static KeychainSecretStore store;
    return store;
}
} // namespace

SecretStore &keychain()
{
    SecretStore *store = installed.load();
    return store ? *store : secretService();
}

void setKeychain(SecretStore *store)
{
    installed.store(store);
}

QCoro::Task<SecretRead> keychainRead(QString account)
{
    return keychain().read(std::move(account));
}

QCoro::Task<KeychainStatus> keychainWrite(QString value, QString account)
{
    return keychain().write(std::move(value), std::move(account));
}

} // namespace corvane
