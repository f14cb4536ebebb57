/*
 * Checks the store that looks up Brotli-compressed files by path, mostly against a small fixture
 * folder whose originals are still on disk. Compressed bytes flow from the asset table through
 * brotli_decompress and are compared with those originals. Damaged input is made from copies of
 * good streams, so the shared table stays intact for the other tests. The script hash is
 * recomputed from the script itself instead of being written down.
 */
#include "app_config/embedded_asset_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "app_config/application_assets.h"
#include "app_config/brotli_decompress.h"
#include "base/base64.h"
#include "base/hash.h"
#include "tests/app_config/fixture_assets.h"
#include "tests/support/text_files.h"

namespace vantrel::app_config {
namespace {
namespace fs = std::filesystem;

// Adapts a string to the pointer and size that brotli_decompress takes. An empty optional means
// the stream was refused, which differs from an empty string, the valid content of an empty file.
std::optional<std::string> decompress(const std::string& compressed) {
    return brotli_decompress(reinterpret_cast<const std::uint8_t*>(compressed.data()), compressed.size());
}

TEST(EmbeddedAssetStore, ListsEveryFileOfTheFolderInPathOrder) {
    std::vector<std::string> on_disk;
    for (const auto& entry : fs::recursive_directory_iterator(testing::fixture_folder()))
        if (entry.is_regular_file())
            on_disk.push_back("/" + fs::relative(entry.path(), testing::fixture_folder()).generic_string());
    // Directory iteration has no defined order, whereas list_assets() must come sorted by path;
    // sorting the disk side alone keeps that order under test.
    std::sort(on_disk.begin(), on_disk.end());

    const EmbeddedAssetStore store(testing::fixture_assets());
    std::vector<std::string> listed;
    for (const auto& asset : store.list_assets()) {
        listed.emplace_back(asset.path);
        const std::string compressed(reinterpret_cast<const char*>(asset.compressed), asset.compressed_size);
        // substr(1) drops the leading slash: joining a path that starts with one would discard the
        // fixture folder and point at the root of the disk.
        EXPECT_EQ(decompress(compressed), testing::read_text(testing::fixture_folder() / asset.path.substr(1))) << asset.path;
        // Two empty optionals would compare equal here, but the line above has already required
        // the stream to decompress.
        EXPECT_EQ(store.find_asset(asset.path), decompress(compressed)) << asset.path;
    }
    EXPECT_EQ(listed, on_disk);
}

TEST(EmbeddedAssetStore, MatchesOnlyExactPaths) {
    const EmbeddedAssetStore store(testing::fixture_assets());
    // Near misses of real paths: no leading slash, other case, a trailing blank, a doubled slash,
    // no extension, and folders with and without a final slash. The look-up normalises none of
    // them.
    for (const char* path : {"main.js", "/Main.js", "/main.js ", "//main.js", "/main", "/brand", "/brand/", ""})
        EXPECT_FALSE(store.find_asset(path).has_value()) << path;
    // Without this, a store that finds nothing would pass the test.
    EXPECT_TRUE(store.find_asset("/main.js").has_value());
}

// The page's one script source is the SHA-256 of the shell's page interface.
TEST(EmbeddedAssetStore, AdmitsTheShellsPageInterfaceOnEveryPage) {
    const auto script = shell_page_interface_script();
    const std::string hex = sha256_hex({reinterpret_cast<const char*>(script.data()), script.size()});
    std::string digest;
    // Policy hashes are base64 of the raw digest, not of its hex text, so two hex digits at a time
    // become one byte: "ff" gives 255.
    for (std::size_t i = 0; i < hex.size(); i += 2) digest += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    const std::string source = "'sha256-" + base64_encode(digest) + "'";
    // A 32-byte digest is 44 characters in base64; the 8 of 'sha256- with its opening quote and
    // the closing quote make 53.
    EXPECT_EQ(source.size(), 53u);

    for (const EmbeddedAssetStore store : {EmbeddedAssetStore(testing::fixture_assets()),
                                           EmbeddedAssetStore(application_assets())})
        for (const char* page : {"/index.html", "/docs/index.html"})
            EXPECT_EQ(store.page_policy_hashes(page), std::vector<std::string_view>{source}) << page;
}

std::string compressed_bytes(const EmbeddedAsset& asset) {
    return {reinterpret_cast<const char*>(asset.compressed), asset.compressed_size};
}

const EmbeddedAsset& fixture_asset(std::string_view path) {
    // Static, so that the reference returned below stays valid after the call.
    static const AssetTable table = testing::fixture_assets();
    const auto found = std::find_if(table.assets.begin(), table.assets.end(), [&](const auto& a) { return a.path == path; });
    // A misspelt path raises an error instead of dereferencing the end iterator.
    if (found == table.assets.end()) throw std::runtime_error("no fixture asset " + std::string(path));
    return *found;
}

TEST(BrotliDecompress, RefusesStreamsThatAreNotOneWholeStream) {
    const std::string good = compressed_bytes(fixture_asset("/brand/styles/fonts/Sample.woff2"));
    // Makes sure that the cut at 4096 bytes below falls inside the stream, with more than another
    // window still to come.
    ASSERT_GT(good.size(), 4096u * 2) << "the stream spans several input windows";
    ASSERT_EQ(decompress(good), testing::read_text(testing::fixture_folder() / "brand/styles/fonts/Sample.woff2"));

    const std::string cases[] = {
        good.substr(0, good.size() - 1),  // ends early
        good.substr(0, 4096),             // ends at a window's edge
        good + "x",                       // bytes after the stream
        "",
        "not brotli at all",
    };
    for (const auto& bad : cases) EXPECT_EQ(decompress(bad), std::nullopt) << bad.size();
    // An empty file is a success with empty content, while the empty stream among the cases above
    // is refused.
    EXPECT_EQ(decompress(compressed_bytes(fixture_asset("/brand/empty.txt"))), "");
}

// A blob that does not decompress is absent: the look-up yields nothing and
// serving falls back as for a missing file.
TEST(EmbeddedAssetStore, ACorruptedBlobCountsAsAbsent) {
    const AssetTable fixture = testing::fixture_assets();
    // A copy, so that the damage below stays out of the fixture's own entries.
    std::vector<EmbeddedAsset> assets(fixture.assets.begin(), fixture.assets.end());
    const auto js = std::find_if(assets.begin(), assets.end(), [](const auto& a) { return a.path == "/main.js"; });
    ASSERT_NE(js, assets.end());
    // The entry will point into this string, which therefore has to outlive the store and must not
    // be resized again once the pointer is taken.
    std::string damaged = compressed_bytes(*js);
    damaged.resize(damaged.size() / 2);
    js->compressed = reinterpret_cast<const std::uint8_t*>(damaged.data());
    js->compressed_size = damaged.size();

    // The fixture's buckets and script hashes can be reused because the entries keep their paths
    // and positions; only the bytes of one differ.
    const EmbeddedAssetStore store(AssetTable{assets, fixture.buckets, fixture.script_hashes});
    EXPECT_FALSE(store.find_asset("/main.js").has_value());
    EXPECT_TRUE(store.find_asset("/main.css").has_value());
}

}  // namespace
}  // namespace vantrel::app_config
