/*
 * Reads the test settings from environment variables in test builds and answers with fixed "not
 * set" values otherwise. Nothing is cached: each call reads its variable again, so a change takes
 * effect at the next call. List values go through one splitter, which returns strings of its own.
 */
#include "net/test_seams.h"

#ifdef VANTREL_TEST_HOOKS
#include "base/ascii_case.h"
#include "base/env.h"
#endif

namespace vantrel::net {

#ifdef VANTREL_TEST_HOOKS

namespace {

constexpr const char* kConnectTo = "VANTREL_TEST_CONNECT_TO";
constexpr const char* kResolve = "VANTREL_TEST_RESOLVE";
constexpr const char* kCaFile = "VANTREL_TEST_CA_FILE";

// Empty parts are dropped: "a;;b;" gives "a" and "b", and an empty text gives no parts.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    while (!text.empty()) {
        const std::size_t end = text.find(separator);
        const std::string_view part = text.substr(0, end);
        if (!part.empty()) parts.emplace_back(part);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return parts;
}

// A variable set to an empty text counts as not set.
bool is_set(const char* name) {
    const auto value = env_var(name);
    return value && !value->empty();
}

}  // namespace

bool test_seams_built() { return true; }

// Looks at the raw values, so a list holding only separators counts as set although it yields no
// entries.
bool any_test_seam_set() { return is_set(kConnectTo) || is_set(kResolve) || is_set(kCaFile); }

std::vector<std::string> test_connect_to_entries() { return split(env_var(kConnectTo).value_or(""), ';'); }

std::optional<std::vector<std::string>> test_resolved_addresses(std::string_view host) {
    std::optional<std::vector<std::string>> any_host;
    const std::string wanted = ascii_lowercase(host);
    for (const std::string& entry : split(env_var(kResolve).value_or(""), ';')) {
        const std::size_t equals = entry.find('=');
        // An entry without "=" is skipped, and the rest still apply.
        if (equals == std::string::npos) continue;
        const std::string name = ascii_lowercase(entry.substr(0, equals));
        std::vector<std::string> addresses = split(std::string_view(entry).substr(equals + 1), ',');
        // "host=" with nothing after it returns an empty list rather than nullopt, so the host
        // counts as covered.
        if (name == wanted) return addresses;
        if (name == "*" && !any_host) any_host = std::move(addresses);
    }
    return any_host;
}

std::optional<std::string> test_ca_file() {
    auto value = env_var(kCaFile);
    if (!value || value->empty()) return std::nullopt;
    return value;
}

#else

// The same functions exist in both builds, so callers need no conditional code.
bool test_seams_built() { return false; }
bool any_test_seam_set() { return false; }
std::vector<std::string> test_connect_to_entries() { return {}; }
std::optional<std::vector<std::string>> test_resolved_addresses(std::string_view) { return std::nullopt; }
std::optional<std::string> test_ca_file() { return std::nullopt; }

#endif

}  // namespace vantrel::net
