/*
 * Checks how a request path is resolved to an embedded asset and which headers go with it. A path
 * is decoded and looked up as it stands, then with ".html" and then with "/index.html"; when
 * nothing matches, the index page is served with status 200, and only a store without that page
 * gives 404. Bodies are compared with the fixture files on disk, so storing and unpacking must
 * restore each byte. HTML responses also carry the content security policy, extended with the
 * page's script hashes.
 */
#include "app_config/app_page_request.h"

#include <gtest/gtest.h>

#include "app_config/application_config.h"
#include "app_config/content_security_policy.h"
#include "tests/app_config/fixture_assets.h"
#include "tests/support/text_files.h"

namespace vantrel::app_config {
namespace {

std::string fixture_file(const std::string& path) { return testing::read_text(testing::fixture_folder() / path); }

// Names are compared exactly, including case, and the first match wins. The marker for a missing
// header keeps it distinct from one that is present but empty.
std::string header(const AppPageResponse& response, std::string_view name) {
    for (const auto& [key, value] : response.headers)
        if (key == name) return value;
    return "<absent>";
}

class AppPageRequest : public ::testing::Test {
protected:
    AppPageResponse serve(std::string_view path) const { return serve_app_request(store_, policy_, path); }

    EmbeddedAssetStore store_{testing::fixture_assets()};
    std::string policy_ = content_security_policy();
};

TEST_F(AppPageRequest, ServesThePageWithThePolicyForPathsThatNameNoFile) {
    const std::string page = fixture_file("index.html");
    const auto hashes = store_.page_policy_hashes("/index.html");
    ASSERT_EQ(hashes.size(), 1u);
    // The hash belongs to the page and not to the general policy, so the script-src part is
    // appended for each page served.
    const std::string expected_policy = policy_ + "; script-src 'self' " + std::string(hashes[0]);
    // These are empty paths, the page itself, a folder, a missing file, names that differ only in
    // case and a malformed percent escape. Lookup is therefore case-sensitive, and even a missing
    // script gets the HTML page rather than an error.
    for (const char* path : {"", "/", "/index.html", "index.html", "/brand/styles/fonts", "/brand/styles/fonts/",
                             "/no/such/file.js", "/INDEX.HTML", "/Main.js", "/main.JS", "/%zz"}) {
        SCOPED_TRACE(path);
        const auto response = serve(path);
        EXPECT_EQ(response.status, 200u);
        EXPECT_EQ(response.body, page);
        EXPECT_EQ(header(response, "Content-Type"), "text/html");
        EXPECT_EQ(header(response, "Content-Security-Policy"), expected_policy);
    }
}

TEST_F(AppPageRequest, ServesEveryFileByteForByteWithItsContentType) {
    struct Case {
        const char* request;
        const char* file;
        const char* content_type;
    };
    // The files under /sniffed have no extension, so their type has to come from their content,
    // with application/octet-stream when that is not recognised. For "/docs/" the slash is
    // dropped, "/docs" and "/docs.html" are not found, and "/docs/index.html" matches.
    const Case cases[] = {
        {"/main.js", "main.js", "text/javascript"},
        {"/main.css", "main.css", "text/css"},
        {"/brand/styles/tokens.json", "brand/styles/tokens.json", "application/json"},
        {"/brand/svg/mark.svg", "brand/svg/mark.svg", "image/svg+xml"},
        {"/brand/png/app/app-icon-128.png", "brand/png/app/app-icon-128.png", "image/png"},
        {"/brand/styles/fonts/Sample.woff2", "brand/styles/fonts/Sample.woff2", "font/woff2"},
        {"/brand/styles/fonts/Sample-OFL.txt", "brand/styles/fonts/Sample-OFL.txt", "text/plain"},
        {"/brand/styles/FONT_SOURCES.md", "brand/styles/FONT_SOURCES.md", "text/markdown"},
        {"/sniffed/picture-data", "sniffed/picture-data", "image/png"},
        {"/sniffed/font-data", "sniffed/font-data", "font/woff2"},
        {"/sniffed/unknown-data", "sniffed/unknown-data", "application/octet-stream"},
        // A trailing "/" is dropped; the path is percent-decoded (UTF-8 too).
        {"/main.js/", "main.js", "text/javascript"},
        {"/with%20space.txt", "with space.txt", "text/plain"},
        {"/%E8%AF%B4%E6%98%8E.txt", "说明.txt", "text/plain"},
        {"/%6Dain.css", "main.css", "text/css"},
        // The path with ".html", then with "/index.html".
        {"/about", "about.html", "text/html"},
        {"/docs", "docs/index.html", "text/html"},
        {"/docs/", "docs/index.html", "text/html"},
    };
    for (const auto& [request, file, content_type] : cases) {
        SCOPED_TRACE(request);
        const auto response = serve(request);
        EXPECT_EQ(response.status, 200u);
        EXPECT_EQ(response.body, fixture_file(file));
        EXPECT_EQ(header(response, "Content-Type"), content_type);
        const bool page = std::string_view(file).ends_with(".html");
        // Compares two booleans, so the test fails both when a page lacks the policy and when
        // another kind of file has one.
        EXPECT_EQ(header(response, "Content-Security-Policy") != "<absent>", page);
    }
}

TEST_F(AppPageRequest, AlreadyCompressedFilesMayGrowInTheStoreButComeBackWhole) {
    for (const auto& asset : store_.list_assets()) {
        if (asset.path != "/brand/styles/fonts/Sample.woff2") continue;
        // Asset paths begin with "/", which is removed because joining an absolute path to the
        // fixture folder would discard the folder.
        const std::string original = fixture_file(std::string(asset.path.substr(1)));
        // WOFF2 data is already compressed, so packing it again need not make it smaller, and the
        // stored size must not be taken as a bound on the original.
        EXPECT_GE(asset.compressed_size, original.size());
        EXPECT_EQ(serve(asset.path).body, original);
        return;
    }
    // Reached only if the loop never found the font; without it the test would pass having checked
    // nothing.
    FAIL() << "the fixture font is not in the store";
}

TEST(AppPageRequestWithoutPage, IsNotFoundWhenEvenThePageIsMissing) {
    // With no assets the fallback to the index page fails as well, which is the one case here that
    // ends in 404.
    const EmbeddedAssetStore empty(AssetTable{});
    const auto response = serve_app_request(empty, content_security_policy(), "/main.js");
    EXPECT_EQ(response.status, 404u);
    EXPECT_TRUE(response.body.empty());
}

}  // namespace
}  // namespace vantrel::app_config
