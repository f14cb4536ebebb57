// The front end that this build embeds, when it is the built frontend/dist
// (scripts/build builds it first); a build that embedded the placeholder page
// or another folder skips these.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app_config/application_assets.h"
#include "app_config/application_config.h"
#include "app_config/embedded_asset_store.h"
#include "tests/support/source_tree.h"
#include "tests/support/text_files.h"

namespace vantrel::app_config {
namespace {

bool embeds_built_front_end() {
    return application_config().build.frontend_dist == "frontend/dist";
}

// The files the front end's build must make, one path a line.
std::vector<std::string> front_end_file_list() {
    std::istringstream lines(testing::read_text(testing::source_tree_path("frontend/build/dist-files.txt")));
    std::vector<std::string> paths;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) paths.push_back(line);
    return paths;
}

TEST(EmbeddedFrontEnd, StoreListsTheFrontEndsFiftyFiles) {
    if (!embeds_built_front_end()) GTEST_SKIP() << "this build embeds " << application_config().build.frontend_dist;
    std::vector<std::string> expected = front_end_file_list();
    ASSERT_EQ(expected.size(), 50u);
    std::sort(expected.begin(), expected.end());

    const EmbeddedAssetStore store(application_assets());
    std::vector<std::string> listed;
    for (const auto& asset : store.list_assets()) listed.emplace_back(asset.path);
    EXPECT_EQ(listed, expected);
}

TEST(EmbeddedFrontEnd, ServesThePageAndItsFontsAsBuilt) {
    if (!embeds_built_front_end()) GTEST_SKIP() << "this build embeds " << application_config().build.frontend_dist;
    const EmbeddedAssetStore store(application_assets());
    const auto page = store.find_asset("/index.html");
    ASSERT_TRUE(page.has_value());
    const std::string& text = *page;
    EXPECT_NE(text.find("<html lang=\"en\" data-theme=\"dark\">"), std::string::npos);
    EXPECT_NE(text.find("<script type=\"module\" src=\"./main.js\"></script>"), std::string::npos);

    // Already-compressed files come back byte for byte.
    for (const char* path : {"/brand/styles/fonts/Inter-Variable.woff2", "/brand/png/app/app-icon-128.png"}) {
        const auto bytes = store.find_asset(path);
        ASSERT_TRUE(bytes.has_value()) << path;
        const std::string on_disk = testing::read_text(testing::source_tree_path(std::string("frontend/dist") + path));
        EXPECT_EQ(*bytes, on_disk) << path;
    }
}

}  // namespace
}  // namespace vantrel::app_config
