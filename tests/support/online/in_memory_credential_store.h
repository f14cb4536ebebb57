#pragma once
// Stock credentials kept in memory in place of the Secret Service, with the
// stock variables of the environment unset, for one test's lifetime.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/credential_store.h"
#include "tests/support/scoped_env.h"

namespace vantrel::testing {

class InMemoryCredentialStore final : public online::CredentialStore {
public:
    Result<std::optional<std::string>> read(const std::string& account) override;
    Result<void> store(const std::string& account, const std::string& secret) override;
    Result<bool> remove(const std::string& account) override;

    // Items by account ("pexels:apiKey").
    std::map<std::string, std::string> items;
    // Each access fails with its own message while set.
    bool fail_reads = false;
    bool fail_stores = false;
    bool fail_removes = false;
};

// Every VANTREL_STOCK_ variable of the five providers unset for the test.
class StockVariablesUnset {
public:
    StockVariablesUnset();

private:
    std::vector<std::unique_ptr<ScopedEnv>> variables_;
};

// A fresh in-memory store installed in place of the Secret Service, and the
// stock variables unset; both come back at the end of the test.
class StockCredentialGround {
public:
    StockCredentialGround();
    ~StockCredentialGround();
    StockCredentialGround(const StockCredentialGround&) = delete;
    StockCredentialGround& operator=(const StockCredentialGround&) = delete;

    InMemoryCredentialStore& store() { return *store_; }

private:
    StockVariablesUnset variables_;
    std::shared_ptr<InMemoryCredentialStore> store_;
};

}  // namespace vantrel::testing
