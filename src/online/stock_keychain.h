#pragma once
// Every access to the stored stock credentials, one at a time in the
// process under `stock_keychain_lock`. An item's account is the provider id
// and the credential kind joined by a colon.

#include <string>
#include <string_view>

#include "base/result.h"

namespace vantrel::online {

std::string stock_credential_account(std::string_view provider, std::string_view kind);

// The stored secret; empty when there is none or it cannot be read without
// asking the user (a locked collection, no session bus, any failure).
std::string read_keychain_credential(const std::string& account);

// Creates or replaces the item; a failure is the store's own message.
Result<void> store_keychain_credential(const std::string& account, const std::string& secret);

// Removes the item; a missing item is no failure.
Result<void> remove_keychain_credential(const std::string& account);

}  // namespace vantrel::online
