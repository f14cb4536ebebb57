/*
 * Checks the handler that answers media requests in the form /project/kind/asset, mostly by
 * calling it directly with a method, a path and headers. The fixture stores a project whose assets
 * are a 1000-byte clip, an empty file and two 40 MiB files, one registered as video and one as
 * image. From these the tests cover whole and partial replies, refused requests, the fallback from
 * preview to source, and the variant that answers through a callback on another thread.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "media/media_scheme.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::media {
namespace {
namespace fs = std::filesystem;

// 41943040 bytes, more than twice the 16 MiB window, so a windowed reply can't be mistaken for the
// whole file.
constexpr std::uint64_t forty_mib = 40ull * 1024 * 1024;

class MediaScheme : public ::testing::Test {
protected:
    // The big files are created empty and then grown, because resize_file needs an existing file;
    // the added bytes read as zeros. The small clip repeats the alphabet instead, so a slice taken
    // at a slightly wrong offset differs.
    void SetUp() override {
        const fs::path media = home_.root() / "media";
        fs::create_directories(media);
        for (int i = 0; i < 1000; ++i) small_ += static_cast<char>('a' + i % 26);
        testing::write_text(media / "clip.mp4", small_);
        testing::write_text(media / "empty.mp4", "");
        testing::write_text(media / "big.mp4", "");
        fs::resize_file(media / "big.mp4", forty_mib);
        testing::write_text(media / "big.png", "");
        fs::resize_file(media / "big.png", forty_mib);
        auto asset = [&](const char* id, const char* kind, const char* file) {
            return Json{{"id", id}, {"kind", kind}, {"path", (media / file).string()}};
        };
        project_ = testing::write_test_project(Json::array({asset("a1", "video", "clip.mp4"),
                                                            asset("empty", "video", "empty.mp4"),
                                                            asset("big", "video", "big.mp4"),
                                                            asset("png", "image", "big.png")}));
    }

    MediaSchemeResponse request(const std::string& asset, HeaderList headers = {}, std::string method = "GET",
                                const std::string& kind = "source") {
        return handle_media_scheme_request({std::move(method), "/" + project_.id + "/" + kind + "/" + asset,
                                            std::move(headers)});
    }

    // Names are compared with exact case, so a lookup also pins down how the response spells them.
    static std::optional<std::string> header(const MediaSchemeResponse& response, std::string_view name) {
        for (const auto& [key, value] : response.headers)
            if (key == name) return value;
        return std::nullopt;
    }

    testing::TempHome home_;
    testing::TestProject project_;
    std::string small_;
};

TEST_F(MediaScheme, WholeSmallFile) {
    const auto response = request("a1");
    EXPECT_EQ(response.status, 200u);
    // Comparing the whole list also proves that a full reply carries no Content-Range.
    EXPECT_EQ(response.headers, (HeaderList{{"Content-Type", "video/mp4"},
                                            {"Accept-Ranges", "bytes"},
                                            {"Access-Control-Allow-Origin", "*"},
                                            {"Content-Length", "1000"}}));
    EXPECT_EQ(response.body, small_);
    // Any method but HEAD is served like GET.
    EXPECT_EQ(request("a1", {}, "POST").body, small_);
    const auto head = request("a1", {}, "HEAD");
    EXPECT_EQ(head.headers, response.headers);
    EXPECT_TRUE(head.body.empty());
}

TEST_F(MediaScheme, LargeMediaComeInWindows) {
    const auto video = request("big");
    EXPECT_EQ(video.status, 206u);
    // A video request without a Range still gets a partial reply: the first 16 MiB, which is
    // 16777216 bytes, at positions 0 to 16777215.
    EXPECT_EQ(header(video, "Content-Range"), "bytes 0-16777215/41943040");
    EXPECT_EQ(header(video, "Content-Length"), "16777216");
    EXPECT_EQ(video.body.size(), 16777216u);

    // An open-ended range gets a full window from its start: 1000 + 16777216 - 1 = 16778215. The
    // lower-case name shows that request headers match in any case.
    const auto from = request("big", {{"range", "bytes=1000-"}});
    EXPECT_EQ(from.status, 206u);
    EXPECT_EQ(header(from, "Content-Range"), "bytes 1000-16778215/41943040");
    EXPECT_EQ(from.body.size(), 16777216u);

    // The image has the same size but arrives whole, so the window depends on the kind of media
    // and not on size alone.
    const auto image = request("png");
    EXPECT_EQ(image.status, 200u);
    EXPECT_EQ(image.body.size(), forty_mib);
}

TEST_F(MediaScheme, RangeValues) {
    // Three outcomes are kept apart. A usable range is clamped to the file, so -100 starts at 1000
    // - 100 = 900 and 500-5000 ends at 999. A well-formed range that selects nothing gets 416 with
    // the file size, and a malformed one gets 404. A value with non-ASCII bytes is treated as if
    // no Range had been sent.
    struct Case {
        const char* range;
        unsigned status;
        const char* content_range;  // nullptr: none
    } cases[] = {
        {"bytes=0-99", 206, "bytes 0-99/1000"},
        {"bytes=-100", 206, "bytes 900-999/1000"},
        {"bytes=500-5000", 206, "bytes 500-999/1000"},
        {"bytes=5000-", 416, "bytes */1000"},
        {"bytes=5-4", 416, "bytes */1000"},
        {"bytes=-0", 416, "bytes */1000"},
        {"bytes=abc", 404, nullptr},
        {"bytes=-", 404, nullptr},
        {"items=0-1", 404, nullptr},
        {"", 404, nullptr},
        {"bytes=0-9\xc3\xa9", 200, nullptr},
    };
    for (const auto& c : cases) {
        const auto response = request("a1", {{"Range", c.range}});
        EXPECT_EQ(response.status, c.status) << c.range;
        EXPECT_EQ(header(response, "Content-Range"), c.content_range ? std::optional<std::string>(c.content_range)
                                                                     : std::nullopt)
            << c.range;
        if (c.status == 404) {
            EXPECT_TRUE(response.headers.empty()) << c.range;
        }
    }
    EXPECT_EQ(request("a1", {{"Range", "bytes=10-19"}}).body, small_.substr(10, 10));
}

TEST_F(MediaScheme, RefusedPathsAndFiles) {
    const std::string id = project_.id;
    // In turn: no asset, an extra leading segment, a trailing slash, an unknown kind, and an
    // existing but empty file. They all get the same bare 404, with no hint of which check failed.
    for (const std::string& path : {"/" + id + "/source", "/token/" + id + "/source/a1", "/" + id + "/source/a1/",
                                    "/" + id + "/poster/a1", "/" + id + "/source/empty"}) {
        const auto response = handle_media_scheme_request({"GET", path, {}});
        EXPECT_EQ(response.status, 404u) << path;
        EXPECT_TRUE(response.headers.empty() && response.body.empty()) << path;
    }
    // Doubled leading slashes and a query string do not affect the lookup.
    EXPECT_EQ(handle_media_scheme_request({"GET", "//" + id + "/source/a1?t=1", {}}).status, 200u);
}

TEST_F(MediaScheme, PreviewFallsBackToSource) {
    EXPECT_EQ(request("a1", {}, "GET", "preview").body, small_);
    // The preview is looked for on each request, so a file that appears between two calls is
    // served by the second one.
    testing::write_text(project_.folder / "preview-a1.mp4", "preview");
    EXPECT_EQ(request("a1", {}, "GET", "preview").body, "preview");
}

TEST_F(MediaScheme, AnswersOnAnotherThread) {
    std::promise<std::pair<std::thread::id, unsigned>> answered;
    // The callback refers to the local promise, which is valid because get() below blocks this
    // function until the answer has been set.
    answer_media_scheme_request({"GET", "/" + project_.id + "/source/a1", {}}, [&](MediaSchemeResponse response) {
        answered.set_value({std::this_thread::get_id(), response.status});
    });
    const auto [thread, status] = answered.get_future().get();
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(status, 200u);
}

}  // namespace
}  // namespace vantrel::media
