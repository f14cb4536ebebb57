#include "online/stock_keychain.h"

#include <mutex>

#include "online/credential_store.h"

namespace vantrel::online {
namespace {

// One access at a time: reads and writes from several threads of a process
// (searches running side by side, a configure call) never interleave.
constinit std::mutex stock_keychain_lock;

}  // namespace

std::string stock_credential_account(std::string_view provider, std::string_view kind) {
    std::string account(provider);
    account += ':';
    account += kind;
    return account;
}

std::string read_keychain_credential(const std::string& account) {
    const auto store = stock_credential_store();
    const std::lock_guard lock(stock_keychain_lock);
    auto secret = store->read(account);
    if (!secret.ok() || !secret.value()) return {};
    return std::move(*secret.value());
}

Result<void> store_keychain_credential(const std::string& account, const std::string& secret) {
    const auto store = stock_credential_store();
    const std::lock_guard lock(stock_keychain_lock);
    return store->store(account, secret);
}

Result<void> remove_keychain_credential(const std::string& account) {
    const auto store = stock_credential_store();
    const std::lock_guard lock(stock_keychain_lock);
    auto removed = store->remove(account);
    if (!removed.ok()) return std::move(removed).error().wrap("无法移除系统钥匙串中的登录凭据");
    return ok();
}

}  // namespace vantrel::online
