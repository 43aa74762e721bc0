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

QString keychainRead(const QString &account)
{
    return keychain().read(account);
}

void keychainWrite(const QString &value, const QString &account)
{
    keychain().write(value, account);
}

} // namespace corvane
