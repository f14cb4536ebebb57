// The cloud address: the checks of validate_cloud_url in their order, and
// where resolve_cloud_base_url takes the address from; configureCloud stores
// only what passes.

#include "online/cloud_address.h"

#include <fstream>

#include <gtest/gtest.h>

#include "base/files.h"
#include "online/cloud_config.h"
#include "online/cloud_credentials.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_home.h"

namespace vantrel::online {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUnparsable = "云服务地址无效";
constexpr const char* kNeedsHttps = "云服务需要 HTTPS；本机开发可使用 HTTP";
constexpr const char* kRootOnly = "请填写云服务根地址";
constexpr const char* kOfficialOnly = "模型服务仅支持 Vantrel 官网；本地后台仅用于开发测试";

// Changes ASCII letters only, so the result does not depend on the locale, and the colon, slashes,
// dots and digits of an address stay as they are.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Folds success and failure into one string, so that a table needs a single expected column and a
// wrong outcome prints its value or its message.
std::string address_outcome(const Result<std::string>& result) {
    return result.ok() ? *result : "error: " + result.error().message();
}

TEST(CloudAddress, ChecksInOrder) {
    const std::string normal(default_cloud_address());
    const std::string host = normal.substr(std::string("https://").size());
    struct Case {
        std::string input;
        std::string expected;  // the normal form, or "error: " and the message
    };
    const std::vector<Case> cases{
        {normal, normal},
        {normal + "/", normal},
        {upper(normal) + "/", normal},
        {normal + ":443", normal},
        {"  " + normal + ":443/\n", normal},
        {"https:" + host, normal},
        {normal + "/a/../", normal},
        {"", std::string("error: ") + kUnparsable},
        {"not a url", std::string("error: ") + kUnparsable},
        {"https://", std::string("error: ") + kUnparsable},
        {normal + ":99999", std::string("error: ") + kUnparsable},
        {"http://" + host, std::string("error: ") + kNeedsHttps},
        {"ftp://" + host + "/", std::string("error: ") + kNeedsHttps},
        {"http://example.com/", std::string("error: ") + kNeedsHttps},
        {normal + "/api", std::string("error: ") + kRootOnly},
        {normal + "/?", std::string("error: ") + kRootOnly},
        {normal + "/#top", std::string("error: ") + kRootOnly},
        {"https://user@" + host, std::string("error: ") + kRootOnly},
        {"https://user:secret@" + host, std::string("error: ") + kRootOnly},
        {"http://localhost/api", std::string("error: ") + kRootOnly},
        {normal + ":8443", std::string("error: ") + kOfficialOnly},
        {"https://example.com", std::string("error: ") + kOfficialOnly},
        {"http://localhost:8080/", std::string("error: ") + kOfficialOnly},
        {"http://127.0.0.1/", std::string("error: ") + kOfficialOnly},
        {"http://[::1]/", std::string("error: ") + kOfficialOnly},
        {"https://localhost/", std::string("error: ") + kOfficialOnly},
    };
    for (const Case& c : cases) EXPECT_EQ(address_outcome(validate_cloud_url(c.input)), c.expected) << c.input;
}

TEST(CloudAddress, UnparsableCarriesTheParserCause) {
    const auto result = validate_cloud_url("::");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), kUnparsable);
    // The message is the same fixed text for every unparsable address, so the parser's own reason
    // survives only as the cause.
    EXPECT_NE(result.error().cause(), nullptr);
}

// Gives each test its own home directory and no address variable, so that the address can only
// come from the cloud.json written by the test or from the default.
class CloudAddressResolution : public ::testing::Test {
protected:
    fs::path config() const { return home.data_dir() / "cloud.json"; }
    // An output stream does not create directories, hence the first step. The temporary stream
    // closes at the end of its statement, so the text is on disk before the caller resolves the
    // address.
    void write_config(const std::string& text) {
        fs::create_directories(home.data_dir());
        std::ofstream(config()) << text;
    }

    testing::TempHome home;
    // A variable set in the developer's own shell would win over the file and change the outcome
    // of the cases that expect the stored or default address.
    testing::ScopedEnv no_url{"VANTREL_CLOUD_URL", std::nullopt};
};

TEST_F(CloudAddressResolution, StoredAddressAndEnvironment) {
    const std::string normal(default_cloud_address());
    struct Case {
        const char* name;
        std::optional<std::string> file;
        std::optional<std::string> variable;
        std::string expected;
    };
    // The variable comes before the file, and the file before the default. A file without a usable
    // text under "url" counts as nothing stored, but an empty text is an address and fails the
    // check. The same holds for a variable set to "". The former address is swapped for the
    // default only when the file holds it exactly: one more slash, or the same text in the
    // variable, and it is checked like any other address and refused.
    const std::vector<Case> cases{
        {"nothing stored", std::nullopt, std::nullopt, normal},
        {"url not a text", R"({"url": 5})", std::nullopt, normal},
        {"an array", "[1]", std::nullopt, normal},
        {"not JSON", "{url", std::nullopt, normal},
        {"stored with a port", R"({"url": ")" + normal + R"(:443/"})", std::nullopt, normal},
        {"stored empty", R"({"url": ""})", std::nullopt, std::string("error: ") + kUnparsable},
        {"stored elsewhere", R"({"url": "https://example.com"})", std::nullopt, std::string("error: ") + kOfficialOnly},
        {"the former address", R"({"url": ")" + std::string(former_cloud_address()) + R"("})", std::nullopt, normal},
        {"the former address with a slash is not the former address",
         R"({"url": ")" + std::string(former_cloud_address()) + R"(/"})", std::nullopt,
         std::string("error: ") + kOfficialOnly},
        {"variable over a good file", R"({"url": ")" + normal + R"("})", "", std::string("error: ") + kUnparsable},
        {"variable in upper case", std::nullopt, upper(normal), normal},
        {"variable never mapped", std::nullopt, std::string(former_cloud_address()),
         std::string("error: ") + kOfficialOnly},
    };
    for (const Case& c : cases) {
        // Clears what the previous case wrote; removing a file that does not exist is no error
        // here.
        fs::remove(config());
        if (c.file) write_config(*c.file);
        // Lives for one round only, so the next case starts again from the fixture's unset
        // variable.
        const testing::ScopedEnv variable("VANTREL_CLOUD_URL", c.variable);
        EXPECT_EQ(address_outcome(resolve_cloud_base_url()), c.expected) << c.name;
    }
}

TEST_F(CloudAddressResolution, FormerAddressIsNotRewritten) {
    const std::string stored = R"({"url": ")" + std::string(former_cloud_address()) + R"("})";
    write_config(stored);
    EXPECT_EQ(address_outcome(resolve_cloud_base_url()), default_cloud_address());
    // Compares the raw bytes, since the swap to the default address happens while reading and must
    // leave the user's file as it was.
    EXPECT_EQ(*read_file_bytes(config()), stored);
}

TEST_F(CloudAddressResolution, ConfigureStoresOnlyTheNormalForm) {
    const testing::ScopedEnv no_token("VANTREL_CLOUD_TOKEN", std::nullopt);
    // Logins are cached for the whole process, so one left by an earlier test could turn the
    // "connected" flag below to true.
    forget_cached_logins();
    const auto refused = configureCloud("https://example.com");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), kOfficialOnly);
    // The check runs before the first write, so a refused address does not leave even an empty
    // file behind.
    EXPECT_FALSE(fs::exists(config()));

    const auto stored = configureCloud(upper(std::string(default_cloud_address())) + ":443/");
    ASSERT_TRUE(stored.ok()) << stored.error().full_text();
    EXPECT_EQ(stored->dump(), R"({"url":")" + std::string(default_cloud_address()) + R"(","connected":false})");
    // The answer carries the login state as well, but the file holds the address alone.
    EXPECT_EQ(read_json_file(config())->dump(), R"({"url":")" + std::string(default_cloud_address()) + R"("})");

    const testing::ScopedEnv token("VANTREL_CLOUD_TOKEN", "from-the-environment");
    // The token in the environment is enough to count as connected; no login is stored in this
    // test.
    EXPECT_EQ(configureCloud(std::string(default_cloud_address())).value()["connected"], true);
    // A failed check keeps the stored file.
    EXPECT_FALSE(configureCloud("http://example.com").ok());
    EXPECT_EQ(read_json_file(config())->dump(), R"({"url":")" + std::string(default_cloud_address()) + R"("})");
}

}  // namespace
}  // namespace vantrel::online
