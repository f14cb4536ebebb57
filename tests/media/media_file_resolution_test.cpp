/*
 * Checks which file stands for an asset's source, preview, waveform or thumbnail, and how the path
 * of a media request is split. An asset is looked up in a stored project, and its kind, id, path
 * and source decide between a file in the project folder and one beside the asset. Plain
 * resolution just names the file; the served variant also looks at the disk, to replace a preview
 * that has not been rendered.
 */
#include <gtest/gtest.h>

#include "media/media_file_resolution.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::media {
namespace {
namespace fs = std::filesystem;

// Takes the asset by value and marks it as stock, which moves some of its pictures from the
// project folder to the folder of its own file.
Json stock(Json asset) {
    asset["source"] = Json{{"type", "stock"}, {"provider", "pixabay"}};
    return asset;
}

TEST(MediaFileResolution, KindsByAsset) {
    testing::TempHome home;
    // Nothing creates the files named here, so the expected paths are derived from the document
    // alone.
    const Json assets = Json::array({
        Json{{"id", "a1"}, {"kind", "video"}, {"path", "/m/a1.mp4"}},
        Json{{"id", "img"}, {"kind", "image"}, {"path", "/m/photo.png"}},
        Json{{"id", "source"}, {"kind", "video"}, {"path", "/m/legacy.mov"}},
        stock(Json{{"id", "sv"}, {"kind", "video"}, {"path", "/x/y/clip.mp4"}}),
        stock(Json{{"id", "si"}, {"kind", "image"}, {"path", "/x/y/pic.jpg"}}),
        stock(Json{{"id", "sa"}, {"kind", "audio"}, {"path", "/x/y/song.mp3"}}),
        stock(Json{{"id", "empty"}, {"kind", "audio"}, {"path", ""}}),
        stock(Json{{"id", "root"}, {"kind", "audio"}, {"path", "/"}}),
        stock(Json{{"id", "bare"}, {"kind", "audio"}, {"path", "song.mp3"}}),
        Json{{"id", "Stock"}, {"kind", "video"}, {"path", "/x/y/c.mp4"}, {"source", {{"type", "Stock"}}}},
        Json{{"id", "nopath"}, {"kind", "video"}},
    });
    const auto project = testing::write_test_project(assets);
    const std::string dir = project.folder.string() + "/";
    // Images are their own thumbnail. The id "source" has a thumbnail name without an id,
    // thumb.jpg, but an ordinary preview name. Stock video and audio find waveform.png beside
    // their file: an empty path or "/" has no usable folder and fails, while the bare "song.mp3"
    // gives a bare "waveform.png". The type "Stock" is not "stock", and "Preview" is not
    // "preview". The last row shows that a missing asset is reported before an unknown kind.
    struct Case {
        const char* kind;
        const char* asset;
        std::string expected;  // a path, or the message when `fails`
        bool fails = false;
    } cases[] = {
        {"source", "a1", "/m/a1.mp4"},
        {"preview", "a1", dir + "preview-a1.mp4"},
        {"waveform", "a1", dir + "wave-a1.png"},
        {"thumbnail", "a1", dir + "thumb-a1.jpg"},
        {"thumbnail", "img", "/m/photo.png"},
        {"waveform", "img", dir + "wave-img.png"},
        {"thumbnail", "source", dir + "thumb.jpg"},
        {"preview", "source", dir + "preview-source.mp4"},
        {"thumbnail", "sv", "/x/y/thumbnail.jpg"},
        {"waveform", "sv", "/x/y/waveform.png"},
        {"preview", "sv", dir + "preview-sv.mp4"},
        {"source", "sv", "/x/y/clip.mp4"},
        {"thumbnail", "si", "/x/y/pic.jpg"},
        {"thumbnail", "sa", dir + "thumb-sa.jpg"},
        {"waveform", "sa", "/x/y/waveform.png"},
        {"waveform", "empty", "素材目录无效", true},
        {"waveform", "root", "素材目录无效", true},
        {"waveform", "bare", "waveform.png"},
        {"waveform", "Stock", dir + "wave-Stock.png"},
        {"source", "nopath", "缺少字段 path", true},
        {"Preview", "a1", "未知媒体类型", true},
        {"poster", "a1", "未知媒体类型", true},
        {"poster", "missing", "素材不存在", true},
    };
    for (const auto& c : cases) {
        const auto resolved = resolve_asset_media_file(project.id, c.kind, c.asset);
        if (c.fails) {
            ASSERT_FALSE(resolved.ok()) << c.kind << " " << c.asset;
            EXPECT_EQ(resolved.error().message(), c.expected) << c.kind << " " << c.asset;
        } else {
            ASSERT_TRUE(resolved.ok()) << c.kind << " " << c.asset << ": " << resolved.error().full_text();
            EXPECT_EQ(resolved->string(), c.expected) << c.kind << " " << c.asset;
        }
    }
}

TEST(MediaFileResolution, ServedPreviewFallsBackToSourceUntilRendered) {
    testing::TempHome home;
    const auto project = testing::write_test_project(
        Json::array({Json{{"id", "a1"}, {"kind", "video"}, {"path", "/m/a1.mov"}}}));
    EXPECT_EQ(MUST(resolve_served_media_file(project.id, "preview", "a1")), fs::path("/m/a1.mov"));
    // One byte that is no video is enough: the existence of the file decides, not its content.
    testing::write_text(project.folder / "preview-a1.mp4", "x");
    EXPECT_EQ(MUST(resolve_served_media_file(project.id, "preview", "a1")), project.folder / "preview-a1.mp4");
    // Only the preview falls back; a missing thumbnail stays what it is.
    EXPECT_EQ(MUST(resolve_served_media_file(project.id, "thumbnail", "a1")), project.folder / "thumb-a1.jpg");
}

TEST(MediaFileResolution, MissingProjectFails) {
    testing::TempHome home;
    // The first id is well formed but names no project; the second is not an id at all. Both must
    // fail.
    EXPECT_FALSE(resolve_asset_media_file("3f2a9c1e-7b4d-4e0a-9c2b-5d6e7f8a9b0c", "source", "a1").ok());
    EXPECT_FALSE(resolve_asset_media_file("not-an-id", "source", "a1").ok());
}

TEST(MediaPathSegments, SplitsAfterLeadingSlashes) {
    using Segments = std::vector<std::string_view>;
    // All leading slashes are dropped and the query is cut off before splitting, so the slash in
    // "x=1/2" adds no segment. Empty segments inside or at the end are kept, which lets a caller
    // tell "/t//k" from "/t/k". Empty input gives one empty segment, not an empty list.
    EXPECT_EQ(media_path_segments("/t/p/k/a"), (Segments{"t", "p", "k", "a"}));
    EXPECT_EQ(media_path_segments("///t/p/k/a?x=1/2"), (Segments{"t", "p", "k", "a"}));
    EXPECT_EQ(media_path_segments("/t/p/k/a/"), (Segments{"t", "p", "k", "a", ""}));
    EXPECT_EQ(media_path_segments("/t//k"), (Segments{"t", "", "k"}));
    EXPECT_EQ(media_path_segments(""), (Segments{""}));
    EXPECT_EQ(media_path_segments("?q"), (Segments{""}));
}

}  // namespace
}  // namespace vantrel::media
