/*
 * Sets the interface language through a native call and reads the menu that arrives at the
 * recording application handle. A valid language installs a complete new menu and a refused one
 * installs none, so the number of recorded menus shows what each call did.
 */
#include <gtest/gtest.h>

#include "desktop/app_handle.h"
#include "tests/support/desktop/native_calls.h"
#include "tests/support/desktop/recording_desktop_handle.h"

namespace vantrel::testing {
namespace {

// Items without a text member are left out, so indexes into the result count labelled items only.
std::vector<std::string> texts(const Json& submenu) {
    std::vector<std::string> found;
    for (const Json& item : submenu["items"])
        if (item.contains("text")) found.push_back(item["text"]);
    return found;
}

TEST(SetInterfaceLanguage, InstallsTheWholeMenuInTheChosenLanguage) {
    auto handle = std::make_shared<RecordingDesktopHandle>();
    ASSERT_TRUE(desktop::set_app_handle(handle));
    EXPECT_EQ(native_call_value("setInterfaceLanguage", {{"language", "zh"}}), Json());
    ASSERT_EQ(handle->menus().size(), 1u);
    const Json chinese = handle->menus()[0];
    EXPECT_EQ(chinese[0]["title"], "vantrel");
    EXPECT_EQ(texts(chinese[0]), (std::vector<std::string>{"关于 vantrel", "检查更新…", "隐藏 vantrel", "退出 vantrel"}));
    EXPECT_EQ(chinese[1]["title"], "编辑");

    for (const Json& language : {Json("zh-CN"), Json("EN"), Json("")})
        EXPECT_EQ(native_call_failure("setInterfaceLanguage", {{"language", language}}), "Invalid interface language");
    // A number reads as a missing field rather than as a bad language.
    EXPECT_EQ(native_call_failure("setInterfaceLanguage", {{"language", 1u}}), "缺少字段 language");
    EXPECT_EQ(handle->menus().size(), 1u);

    // The language argument decides here, not uiLocale: en wins over zh.
    native_call_value("setInterfaceLanguage", {{"language", "en"}, {"uiLocale", "zh"}});
    ASSERT_EQ(handle->menus().size(), 2u);
    EXPECT_EQ(handle->menus()[1][0]["title"], "vantrel");
    EXPECT_EQ(texts(handle->menus()[1][1])[0], "Undo");
}

TEST(SetInterfaceLanguage, WithoutAnApplicationHandleAnswersNull) {
    EXPECT_EQ(native_call_value("setInterfaceLanguage", {{"language", "zh"}}), Json());
}

}  // namespace
}  // namespace vantrel::testing
