#include <gtest/gtest.h>

#include "tests/support/desktop/native_calls.h"
#include "tests/support/desktop/platform_service_fakes.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

class SystemOperations : public ::testing::Test {
protected:
    TempHome home_;
    FakePlatformServices platform_;
};

TEST_F(SystemOperations, OpenUrlHandsOnlyCheckedWebAddressesToTheBrowser) {
    const struct {
        std::string url;
        const char* outcome;  // the message, or the address the browser gets
    } cases[] = {
        {"https://example.com/a?b=1#c", "https://example.com/a?b=1#c"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
        {"HTTPS://example.com/", "https://example.com/"},
        {"mailto:someone@example.com", "只支持 http(s) 链接"},
        {"file:///etc/passwd", "只支持 http(s) 链接"},
        {"https://user@example.com/", "只支持 http(s) 链接"},
        {"https://user:secret@example.com/", "只支持 http(s) 链接"},
        {"https://@example.com/", "只支持 http(s) 链接"},
        {"https:///path", "只支持 http(s) 链接"},
        {"https:example.com", "只支持 http(s) 链接"},
        {"not a url", "链接格式无效"},
        {"", "链接格式无效"},
        // A lenient parser would clean these away after the check.
        {" https://example.com/", "链接格式无效"},
        {"https://example.com/a b", "链接格式无效"},
        {"https://exam\tple.com/", "链接格式无效"},
        {"https://example.com/\n--help", "链接格式无效"},
        {"https://user@evil.test\t@example.com/", "链接格式无效"},
    };
    for (const auto& c : cases) {
        const std::size_t before = platform_.opener->calls().size();
        const Result<Json> answer = native_call("openUrl", {{"url", c.url}});
        const std::vector<Json> calls = platform_.opener->calls();
        if (answer.ok()) {
            EXPECT_EQ(*answer, Json()) << c.url;
            ASSERT_EQ(calls.size(), before + 1) << c.url;
            EXPECT_EQ(calls.back(), (Json{{"kind", "url"}, {"target", c.outcome}})) << c.url;
        } else {
            EXPECT_EQ(answer.error().message(), c.outcome) << c.url;
            EXPECT_EQ(calls.size(), before) << c.url;
        }
    }
    EXPECT_EQ(native_call_failure("openUrl"), "缺少字段 url");
    EXPECT_EQ(native_call_failure("openUrl", {{"url", 5u}}), "缺少字段 url");
    EXPECT_EQ(platform_.opener->calls_on_io_threads(), 0);
    platform_.opener->fail_to_start("No such file or directory");
    EXPECT_EQ(native_call_failure("openUrl", {{"url", "https://example.com/"}}), "No such file or directory");
}

TEST_F(SystemOperations, CopyWritesTheTextEvenWhenEmpty) {
    EXPECT_EQ(native_call_value("copy", {{"text", ""}}), Json());
    EXPECT_EQ(native_call_value("copy", {{"text", "第二段"}}), Json());
    EXPECT_EQ(native_call_failure("copy", {{"text", nullptr}}), "缺少字段 text");
    EXPECT_EQ(platform_.clipboard->written(), (std::vector<std::string>{"", "第二段"}));
    EXPECT_EQ(platform_.clipboard->calls_on_io_threads(), 0);
}

TEST_F(SystemOperations, OpenProjectFolderPreparesTheFolderAndWaitsForTheOpener) {
    const TestProject project = write_test_project(Json::array());
    EXPECT_EQ(native_call_value("openProjectFolder", {{"id", project.id}}), Json());
    EXPECT_TRUE(fs::is_directory(project.folder / "exports"));
    EXPECT_EQ(platform_.opener->calls(),
              std::vector<Json>{Json({{"kind", "folder"}, {"target", project.folder.string()}})});
    platform_.opener->end_unsuccessfully(true);
    EXPECT_EQ(native_call_failure("openProjectFolder", {{"id", project.id}}), "无法打开项目文件夹");
    EXPECT_EQ(native_call_failure("openProjectFolder", {{"id", "../x"}}).empty(), false);
    EXPECT_EQ(platform_.opener->calls().size(), 2u);
    EXPECT_EQ(platform_.opener->calls_on_io_threads(), 0);
}

TEST(SystemOperationsWithoutAWindow, SayWhatIsMissing) {
    TempHome home;
    EXPECT_EQ(native_call_failure("copy", {{"text", "x"}}),
              "The selected clipboard is not supported with the current system configuration.");
    // The clipboard is looked for before the text.
    EXPECT_EQ(native_call_failure("copy"),
              "The selected clipboard is not supported with the current system configuration.");
    EXPECT_EQ(native_call_failure("openUrl", {{"url", "https://example.com/"}}), "No such file or directory");
}

}  // namespace
}  // namespace vantrel::testing
