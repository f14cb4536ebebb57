/*
 * Pins the settings compiled into the application: the page's content security policy, the main
 * window, the updater and the package data. The tests read them from application_config() or
 * build_application_context() and compare them with literals, so changing a setting there means
 * changing it here too. The context test goes furthest: it writes the embedded PNG to disk,
 * decodes it independently and compares the pixels with the window icon. The tests share no state
 * and can run in any order.
 */
#include "app_config/application_context.h"

#include <gtest/gtest.h>

#include "app_config/content_security_policy.h"
#include "tests/support/picture_pixels.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::app_config {
namespace {

// Cuts the text at each separator and returns at least one part: with none found, substr(0, npos)
// takes the whole remainder and the loop ends. "a; b" split at "; " gives "a" and "b"; a trailing
// separator would leave an empty last part, so the policy test also notices a stray one.
std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    for (;;) {
        const auto at = text.find(separator);
        parts.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + separator.size());
    }
}

TEST(ApplicationConfig, PolicyHasItsFiveDirectivesInOrder) {
    const std::string policy = application_config().content_security_policy;
    // The five directives are 18, 215, 107, 32 and 44 characters long, 416 together; four
    // two-character separators make 424. A source added to or dropped from a directive changes
    // this number as well as the list.
    EXPECT_EQ(policy.size(), 424u);
    const std::vector<std::string> expected = {
        "default-src 'self'",
        "img-src 'self' http://127.0.0.1:* data: vantrel-media: http://vantrel-media.localhost "
        "https://api.openverse.org https://images.pexels.com https://cdn.pixabay.com https://images.unsplash.com "
        "https://cdn.freesound.org",
        "media-src 'self' http://127.0.0.1:* vantrel-media: http://vantrel-media.localhost https://cdn.freesound.org",
        "style-src 'self' 'unsafe-inline'",
        "connect-src ipc: http://ipc.localhost 'self'",
    };
    EXPECT_EQ(split(policy, "; "), expected);
}

// A directive that is already there gets the sources after its existing ones and keeps its place.
// A missing one is appended and starts with 'self', so that naming it does not shut out the page's
// own files, which default-src admitted until then. With no sources the policy comes back
// unchanged, without an empty directive, and a final semicolon is not doubled.
TEST(ContentSecurityPolicy, AddsSourcesToADirectiveOrCreatesIt) {
    const std::string_view hash = "'sha256-x'";
    const std::vector<std::string_view> one{hash};
    struct Case {
        std::string_view policy;
        std::string_view directive;
        std::vector<std::string_view> sources;
        std::string_view expected;
    };
    const Case cases[] = {
        {"default-src 'self'", "script-src", one, "default-src 'self'; script-src 'self' 'sha256-x'"},
        {"script-src 'self'; img-src data:", "script-src", one, "script-src 'self' 'sha256-x'; img-src data:"},
        {"img-src data:; style-src 'self'", "style-src", one, "img-src data:; style-src 'self' 'sha256-x'"},
        // "script-src-elem" is another directive, not "script-src".
        {"script-src-elem 'none'", "script-src", one, "script-src-elem 'none'; script-src 'self' 'sha256-x'"},
        {"default-src 'self';", "script-src", one, "default-src 'self'; script-src 'self' 'sha256-x'"},
        {"", "script-src", one, "script-src 'self' 'sha256-x'"},
        {"default-src 'self'", "script-src", {}, "default-src 'self'"},
        {"default-src 'self'", "script-src", {"'a'", "'b'"}, "default-src 'self'; script-src 'self' 'a' 'b'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extend_policy_directive(c.policy, c.directive, c.sources), c.expected) << c.policy;
}

TEST(ApplicationConfig, MainWindowSettings) {
    const auto config = application_config();
    EXPECT_EQ(config.product_name, "vantrel");
    EXPECT_EQ(config.version, "0.10.15");
    EXPECT_EQ(config.identifier, "app.vantrel.desktop");
    // Stops the test here when the list is empty, since the next line takes a reference to element
    // 0.
    ASSERT_EQ(config.windows.size(), 1u);
    const WindowSettings& window = config.windows[0];
    EXPECT_EQ(window.label, "main");
    EXPECT_EQ(window.url, "index.html");
    EXPECT_EQ(window.title, "vantrel");
    EXPECT_EQ(window.width, 1480);
    EXPECT_EQ(window.height, 960);
    EXPECT_EQ(window.min_width, 1100);
    EXPECT_EQ(window.min_height, 760);
    // One check for four settings: it fails as soon as one of them is set, without telling which.
    EXPECT_FALSE(window.max_width || window.max_height || window.x || window.y);
    EXPECT_FALSE(window.center);
    EXPECT_TRUE(window.maximized);
    EXPECT_EQ(window.title_bar_style, TitleBarStyle::overlay);
    EXPECT_TRUE(window.hidden_title);
    EXPECT_EQ(window.traffic_light_position.x, 20);
    EXPECT_EQ(window.traffic_light_position.y, 26);
    const RgbaColor background = window.background_color;
    // As vectors of int the four channels are compared at once and printed as numbers on failure.
    EXPECT_EQ(std::vector<int>({background.red, background.green, background.blue, background.alpha}),
              std::vector<int>({21, 21, 21, 255}));
    EXPECT_TRUE(window.drag_drop_enabled);
    EXPECT_EQ(config.build.dev_url, "http://localhost:1420");
}

TEST(ApplicationConfig, UpdaterSettingsComeFromTheBuild) {
    const UpdaterSettings updater = application_config().updater;
    ASSERT_EQ(updater.endpoints.size(), 1u);
    // The doubled braces are literal text: the configuration holds the placeholders unfilled.
    EXPECT_EQ(updater.endpoints[0], std::string(VANTREL_CLOUD_DEFAULT_ADDRESS) +
                                        "/api/desktop-update/{{target}}/{{arch}}/{{current_version}}");
    // The address comes from a build macro, so the comparison above would pass with whatever
    // scheme the build supplies; this line makes a build with a plain http address fail.
    EXPECT_TRUE(updater.endpoints[0].starts_with("https://"));
    EXPECT_EQ(updater.pubkey, VANTREL_UPDATE_PUBLIC_KEY);
    EXPECT_TRUE(updater.require_signed_version);
    EXPECT_EQ(updater.windows_install_mode, "passive");
}

TEST(ApplicationContext, CarriesTheFrontEndIconPackageAndPageInterface) {
    auto context = build_application_context();
    ASSERT_TRUE(context.ok()) << context.error().message();

    EXPECT_EQ(context->package.name, "vantrel");
    EXPECT_EQ(context->package.package_name, "vantrel");
    EXPECT_TRUE(context->package.authors.empty() && context->package.description.empty());
    const SemanticVersion& version = context->package.version;
    // std::tie compares the three numbers as one tuple; the u suffixes keep both sides unsigned.
    EXPECT_EQ(std::tie(version.major, version.minor, version.patch), std::make_tuple(0u, 10u, 15u));
    EXPECT_TRUE(version.pre_release.empty() && version.build.empty());

    // The store serves the page; the icon is the PNG's pixels as FFmpeg decodes them.
    EXPECT_TRUE(context->assets.find_asset("/index.html").has_value());
    const auto png = context->assets.find_asset("/brand/png/app/app-icon-128.png");
    ASSERT_TRUE(png.has_value());
    const WindowIcon& icon = context->default_window_icon;
    EXPECT_EQ(icon.width, 128u);
    EXPECT_EQ(icon.height, 128u);
    // 128 x 128 pixels of four bytes each, red, green, blue and alpha, make 65536.
    ASSERT_EQ(icon.rgba.size(), 65536u);
    // The decoder takes a path, so the embedded bytes go through a file first. The folder object
    // must stay in scope until the picture is decoded.
    const testing::TempDir dir;
    testing::write_text(dir.path() / "icon.png", *png);
    const auto picture = testing::decode_picture(dir.path() / "icon.png", 128, 128);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(icon.rgba.data()), icon.rgba.size()), picture.rgba);

    ASSERT_EQ(context->page_scripts.size(), 1u);
    // Looks for the assignment only; the rest of the script's text is left open here.
    EXPECT_NE(context->page_scripts[0].find("window.__VANTREL_SHELL__ ="), std::string_view::npos);
}

}  // namespace
}  // namespace vantrel::app_config
