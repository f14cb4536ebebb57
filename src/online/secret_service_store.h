#pragma once
// Stock credentials in the Secret Service (libsecret): one item per account
// in the default collection, with the attributes service and account.
// Without a session bus every call fails with libsecret's own message.

#include <string>

#include "online/credential_store.h"

namespace vantrel::online {

inline constexpr const char* kStockCredentialService = "vantrel-stock";

class SecretServiceStore final : public CredentialStore {
public:
    explicit SecretServiceStore(std::string service = kStockCredentialService) : service_(std::move(service)) {}

    // Searches without unlocking: a locked item fails to read, no prompt.
    Result<std::optional<std::string>> read(const std::string& account) override;
    Result<void> store(const std::string& account, const std::string& secret) override;
    Result<bool> remove(const std::string& account) override;

private:
    std::string service_;
};

}  // namespace vantrel::online
