/*
 * Keeps stock credentials in a map and installs that store for a test's lifetime. The ground
 * unsets the environment variables first, then shares its store with the online code, so a test
 * can inspect or change the same items.
 */
#include "tests/support/online/in_memory_credential_store.h"

#include "online/stock_credentials.h"
#include "online/stock_providers.h"

namespace vantrel::testing {

Result<std::optional<std::string>> InMemoryCredentialStore::read(const std::string& account) {
    if (fail_reads) return Error("read refused");
    const auto found = items.find(account);
    // A missing account is a success holding an empty optional; an error is returned only for a
    // refused read.
    if (found == items.end()) return std::optional<std::string>();
    return std::optional<std::string>(found->second);
}

Result<void> InMemoryCredentialStore::store(const std::string& account, const std::string& secret) {
    if (fail_stores) return Error("store refused");
    items[account] = secret;
    return ok();
}

Result<bool> InMemoryCredentialStore::remove(const std::string& account) {
    if (fail_removes) return Error("remove refused");
    // erase returns 0 or 1 here, so the result tells whether the account had an item.
    return items.erase(account) > 0;
}

// Covers both kinds of credential for each provider in the list.
StockVariablesUnset::StockVariablesUnset() {
    for (const auto& provider : online::stock_providers()) {
        for (const std::string_view kind : {online::kApiKey, online::kAccessToken})
            variables_.push_back(
                std::make_unique<ScopedEnv>(online::stock_credential_env_name(provider.id, kind), std::nullopt));
    }
}

StockCredentialGround::StockCredentialGround() : store_(std::make_shared<InMemoryCredentialStore>()) {
    online::set_stock_credential_store(store_);
}

StockCredentialGround::~StockCredentialGround() { online::set_stock_credential_store(nullptr); }

}  // namespace vantrel::testing
