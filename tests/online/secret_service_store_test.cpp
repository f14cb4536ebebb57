// The Secret Service itself: each test runs again inside a private session
// bus whose keyring daemon, in a temporary home, is unlocked, and does its
// work there. Skipped where the programs are missing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

#include "base/env.h"
#include "base/json.h"
#include "base/process.h"
#include "base/runtime.h"
#include "online/configure_stock_provider.h"
#include "online/secret_service_store.h"
#include "online/stock_credentials.h"
#include "tests/support/online/in_memory_credential_store.h"
#include "tests/support/scoped_env.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {
namespace {
namespace fs = std::filesystem;

constexpr const char* kInsideSession = "VANTREL_TEST_INSIDE_KEYRING_SESSION";

bool on_path(const std::string& program) {
    const auto path = env_var("PATH");
    if (!path) return false;
    std::size_t start = 0;
    while (start <= path->size()) {
        const std::size_t end = std::min(path->find(':', start), path->size());
        const fs::path candidate = fs::path(path->substr(start, end - start)) / program;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

std::optional<std::string> missing_programs() {
    std::string missing;
    for (const char* program : {"dbus-run-session", "dbus-send", "gnome-keyring-daemon", "timeout"})
        if (!on_path(program)) missing += std::string(missing.empty() ? "" : ", ") + program;
    if (missing.empty()) return std::nullopt;
    return "needs " + missing + " (scripts/install-deps installs gnome-keyring)";
}

// True inside the private session; outside, runs the current test there and
// reports its outcome.
bool inside_keyring_session() {
    if (env_var(kInsideSession) == "1") return true;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    TempDir home;
    fs::create_directories(home.path() / "run");
    fs::permissions(home.path() / "run", fs::perms::owner_all, fs::perm_options::replace);
    const std::string script =
        "printf %s vantrel-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 3\n"
        "exec \"$@\"";
    ProcessSpec spec{
        .program = "timeout",
        .args = {"90", "dbus-run-session", "--", "sh", "-c", script, "sh", fs::read_symlink("/proc/self/exe").string(),
                 std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()},
        .environment = {{kInsideSession, "1"},
                        {"HOME", home.path().string()},
                        {"XDG_DATA_HOME", (home.path() / "data").string()},
                        {"XDG_CONFIG_HOME", (home.path() / "config").string()},
                        {"XDG_CACHE_HOME", (home.path() / "cache").string()},
                        {"XDG_RUNTIME_DIR", (home.path() / "run").string()},
                        {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
                        {"DISPLAY", std::nullopt},
                        {"WAYLAND_DISPLAY", std::nullopt}},
    };
    const auto run = block_on(run_process(spec));
    EXPECT_TRUE(run.ok() && run->status.success())
        << (run.ok() ? run->stdout_bytes + run->stderr_bytes : run.error().full_text());
    return false;
}

void lock_default_collection() {
    const auto run = block_on(run_process({.program = "dbus-send",
                                           .args = {"--session", "--print-reply", "--dest=org.freedesktop.secrets",
                                                    "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                                                    "array:objpath:/org/freedesktop/secrets/aliases/default"}}));
    ASSERT_TRUE(run.ok() && run->status.success()) << (run.ok() ? run->stderr_bytes : run.error().full_text());
}

class SecretService : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto missing = missing_programs()) GTEST_SKIP() << *missing;
    }
    StockVariablesUnset variables_;
};

TEST_F(SecretService, StoresReadsReplacesAndRemovesARealItem) {
    if (!inside_keyring_session()) return;
    online::SecretServiceStore store;
    using Secret = std::optional<std::string>;
    EXPECT_EQ(MUST(store.read("pexels:apiKey")), Secret());
    MUST(store.store("pexels:apiKey", "first"));
    EXPECT_EQ(MUST(store.read("pexels:apiKey")), Secret("first"));
    MUST(store.store("pexels:apiKey", "second"));
    EXPECT_EQ(MUST(store.read("pexels:apiKey")), Secret("second"));
    // Service and account both name the item.
    EXPECT_EQ(MUST(store.read("pexels:accessToken")), Secret());
    EXPECT_EQ(MUST(online::SecretServiceStore("another-service").read("pexels:apiKey")), Secret());

    EXPECT_TRUE(MUST(store.remove("pexels:apiKey")));
    EXPECT_EQ(MUST(store.read("pexels:apiKey")), Secret());
    EXPECT_FALSE(MUST(store.remove("pexels:apiKey")));
}

TEST_F(SecretService, TheProgramCountsAConfiguredItemWhenItsVariableIsBlank) {
    if (!inside_keyring_session()) return;
    TempHome home;
    ScopedEnv blank("VANTREL_STOCK_PIXABAY_API_KEY", "   ");
    MUST(online::configureStockProvider(Json{{"provider", "pixabay"}, {"apiKey", "  keyring-secret  "}}));
    EXPECT_EQ(online::read_stock_credential("pixabay", "apiKey"), "keyring-secret");

    const Finished listed = run_program({"tool", "list_stock_providers"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out.find("keyring-secret"), std::string::npos) << listed.out;
    const Json list = MUST(parse_json(listed.out));
    EXPECT_EQ(list[2]["provider"], "pixabay");
    EXPECT_EQ(list[2]["hasApiKey"], true);

    MUST(online::configureStockProvider(Json{{"provider", "pixabay"}, {"apiKey", ""}}));
    const Json after = MUST(parse_json(run_program({"tool", "list_stock_providers"}).out));
    EXPECT_EQ(after[2]["hasApiKey"], false);
}

TEST_F(SecretService, ALockedCollectionReadsAsEmptyWithoutAPrompt) {
    if (!inside_keyring_session()) return;
    online::SecretServiceStore store;
    MUST(store.store("unsplash:apiKey", "locked-away"));
    lock_default_collection();
    EXPECT_FALSE(store.read("unsplash:apiKey").ok());
    EXPECT_EQ(online::read_stock_credential("unsplash", "apiKey"), "");
    EXPECT_EQ(online::load_stock_credentials("unsplash").error().message(), "此素材来源暂不可用，请尝试其他来源");
}

TEST(SecretServiceWithoutBus, ReadsAreEmptyAndChangesFailWithTheLibrarysWords) {
    TempDir dir;
    StockVariablesUnset variables;
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir.path() / "no-bus").string());
    EXPECT_EQ(online::read_stock_credential("pexels", "apiKey"), "");
    const auto stored = online::configureStockProvider(Json{{"provider", "pexels"}, {"apiKey", "k"}});
    ASSERT_FALSE(stored.ok());
    EXPECT_FALSE(stored.error().message().empty());
    EXPECT_NE(stored.error().message(), "无法移除系统钥匙串中的登录凭据");
    EXPECT_EQ(online::configureStockProvider(Json{{"provider", "pexels"}, {"apiKey", ""}}).error().message(),
              "无法移除系统钥匙串中的登录凭据");
}

}  // namespace
}  // namespace vantrel::testing
