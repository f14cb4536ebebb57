/*
 * Chooses the store for stock credentials: an installed one when there is one, else a single
 * SecretServiceStore shared by later calls.
 */
#include "online/credential_store.h"

#include "base/process_hook.h"
#include "online/secret_service_store.h"

namespace vantrel::online {
namespace {

constinit ProcessHook<std::shared_ptr<CredentialStore>> installed_store;

}  // namespace

std::shared_ptr<CredentialStore> stock_credential_store() {
    if (const auto installed = installed_store.get(); installed && *installed) return *installed;
    // Built on the first call that finds no installed store.
    static const auto secret_service = std::make_shared<SecretServiceStore>();
    return secret_service;
}

void set_stock_credential_store(std::shared_ptr<CredentialStore> store) {
    installed_store.set(std::move(store));  // null removes the hook
}

}  // namespace vantrel::online
