#include "Keychain.h"

#include "KeychainSecretStore.h"

#include <atomic>

namespace corvane {

namespace {
std::atomic<SecretStore *> installed{nullptr};

SecretStore &secretService()
{
    // Made on first use and kept to the end of the process: its worker thread must
    // outlive every caller, including those running while statics are torn down.
    static auto *store = new KeychainSecretStore;
    return *store;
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
