#pragma once
// Where stock credentials are kept between runs: items named by an account
// ("pexels:apiKey"), shared by every process of the user. The Secret Service
// serves unless a test installs a store of its own.

#include <memory>
#include <optional>
#include <string>

#include "base/result.h"

namespace vantrel::online {

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // The item's secret; nullopt when there is no item. Never asks the user
    // anything: an item that cannot be read without asking is a failure.
    virtual Result<std::optional<std::string>> read(const std::string& account) = 0;
    // Creates the item or replaces its secret; may ask the user to unlock.
    virtual Result<void> store(const std::string& account, const std::string& secret) = 0;
    // Whether an item was removed: false when there was none.
    virtual Result<bool> remove(const std::string& account) = 0;
};

// The store in use: the installed one, else the Secret Service's.
std::shared_ptr<CredentialStore> stock_credential_store();
// Installs `store` for the rest of the process; null brings back the
// Secret Service.
void set_stock_credential_store(std::shared_ptr<CredentialStore> store);

}  // namespace vantrel::online
