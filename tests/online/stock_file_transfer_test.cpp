// download_stock_asset against the HTTPS stand-in: the checks of the stored
// candidate before any request, the provider's fresh answer, the download
// limits, the first bytes of each accepted format, the probed kind, and the
// progress it leaves in the job record.

#include "online/stock_file_transfer.h"

#include <functional>

#include <gtest/gtest.h>

#include "base/uuid.h"
#include "net/test_seams.h"
#include "tests/support/frontend_event_log.h"
#include "tests/support/online/stock_import_ground.h"
#include "tests/support/stand_in_fixtures.h"
#include "tests/support/stock_downloads.h"

namespace vantrel::online {
namespace {

namespace fs = std::filesystem;
using Script = std::function<void(testing::HttpsStandIn&, const fs::path& files)>;

// The id is taken as Json rather than as a string so that a case can store a number and reach the
// type check.
Json candidate(const char* provider, Json id, const char* kind) {
    return Json{{"provider", provider}, {"providerAssetId", std::move(id)}, {"kind", kind}};
}

// The type becomes the extension of the original file, while the preview address stays an mp3
// whatever the type. The id matches the 9001 that the candidates ask for; a different one would be
// refused as a mismatch.
Json freesound_item(const std::string& type) {
    return Json{{"id", 9001},
                {"name", "Rain loop"},
                {"username", "gus"},
                {"url", "https://freesound.org/people/gus/sounds/9001/"},
                {"license", "http://creativecommons.org/licenses/by/4.0/"},
                {"type", type},
                {"previews", {{"preview-hq-mp3", "https://cdn.freesound.org/previews/9/9001-hq.mp3"}}}};
}

// The file address ends in the same filetype, so it matches the path that openverse_file serves.
Json openverse_item(const std::string& filetype) {
    return Json{{"id", "ov-1"},
                {"source", "wikimedia"},
                {"license", "cc0"},
                {"filetype", filetype},
                {"foreign_landing_url", "https://commons.wikimedia.org/wiki/File:Sea"},
                {"url", "https://upload.wikimedia.org/f/sea." + filetype}};
}

// A null tracking value leaves download_location out of the item altogether instead of storing a
// JSON null.
Json unsplash_item(const Json& tracking) {
    Json item = Json{{"id", "u-1"},
                     {"urls", {{"raw", "https://images.unsplash.com/photo-1?ixid=abc"}}},
                     {"links", {{"html", "https://unsplash.com/photos/u-1"}}},
                     {"user", {{"name", "Fay"}, {"links", {{"html", "https://unsplash.com/@fay"}}}}}};
    if (!tracking.is_null()) item["links"]["download_location"] = tracking;
    return item;
}

testing::StandInAnswer json_value_answer(const Json& value) {
    return {.headers = {{"Content-Type", "application/json"}}, .body = value.dump()};
}

// The freesound original of the given type, its file served behind the redirect.
Script freesound_original(const std::string& type, const std::string& file_extension) {
    // Both strings are captured by value because the script runs after this function has returned.
    return [type, file_extension](testing::HttpsStandIn& server, const fs::path& files) {
        server.answer("freesound.org", "/apiv2/sounds/9001/", json_value_answer(freesound_item(type)));
        // The file path is the same for every type. The item's type sets the declared format and
        // file_extension picks the bytes, so the two can be made to disagree, as in the "gif" case
        // served with mp3 bytes.
        server.answer("cdn.freesound.org", "/sounds/9001.flac",
                      {.body = testing::stock_media_bytes(files, file_extension)});
    };
}

// Serves an openverse item and, at the address named in it, the given answer. The caller chooses
// the answer freely, so the content need not fit the declared filetype.
Script openverse_file(const std::string& filetype, testing::StandInAnswer answer) {
    return [filetype, answer](testing::HttpsStandIn& server, const fs::path&) {
        server.answer("api.openverse.org", "/v1/images/ov-1/", json_value_answer(openverse_item(filetype)));
        server.answer("upload.wikimedia.org", "/f/sea." + filetype, answer);
    };
}

class StockFileTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp, so the folder below is not created in such a build.
        if (!net::test_seams_built()) GTEST_SKIP() << "built without VANTREL_TEST_HOOKS";
        fs::create_directories(ground->media_folder());
    }

    // What one transfer leaves behind: its result, the job record as the transfer updated it, and
    // the folder it was told to download into, which may not exist.
    struct Outcome {
        Result<Json> asset;
        Json job;
        fs::path temp;
        std::size_t requests = 0;  // made by this transfer
    };

    // Runs one download from start to end. The fixtures are served first, then the standard
    // downloads, and the script last, so that the script's answers replace the ones for the same
    // address. Serving everything again on each call undoes what the previous case's script
    // replaced.
    Outcome transfer(const Json& stored, const std::string& variant = "original", const Script& script = {}) {
        // Each case starts from the fixture answers.
        testing::serve_fixtures(ground->server, testing::stock_fixture_folder());
        testing::serve_stock_downloads(ground->server, ground->files.path());
        if (script) script(ground->server, ground->files.path());
        // Taken after the script and before the transfer, so the difference below counts this
        // transfer's requests alone.
        const std::size_t before = ground->server.requests().size();
        // The asset starts as an error only because a Result must hold something; the download
        // overwrites it. The folder name contains a new UUID, so finding the folder afterwards
        // proves that this very transfer made it.
        Outcome outcome{.asset = Error("not run"),
                        .job = Json{{"id", new_uuid_v4()}, {"kind", "asset-download"}, {"progress", 0u}},
                        .temp = ground->media_folder() / (".download-" + new_uuid_v4())};
        const StockCredentials credentials = MUST(load_stock_credentials(stored.value("provider", "")));
        // The job is handed over and changed in place, and the tests read its byte counts from the
        // outcome afterwards.
        outcome.asset = block_on(download_stock_asset(credentials, stored, outcome.job, variant, outcome.temp));
        outcome.requests = ground->server.requests().size() - before;
        return outcome;
    }

    // Constructed together with the fixture, so it already exists when SetUp asks it for the media
    // folder.
    std::optional<testing::StockImportGround> ground{std::in_place};
};

// Besides the message, each case records how far the transfer came. Faults in the stored candidate
// stop it before any request, faults in the provider's answer before the folder is made, and
// faults in the received file after that. Moving a check to another stage therefore fails here
// even if its message stays the same.
TEST_F(StockFileTransfer, RefusalsInTheirOrder) {
    struct Case {
        const char* name;
        Json candidate;
        std::string variant;
        Script script;
        std::string message;
        bool asks_provider;  // whether any request was made
        bool makes_folder;
    };
    const std::string mp4_as_audio = "m4a";
    // An id may have at most 127 bytes: 127 letters reach the provider and end in its 404, while
    // 128 are refused without a request. Dots, non-ASCII letters and the empty string are invalid.
    // The number 12345 is reported as a missing id, since the stored id has to be a string.
    const std::vector<Case> cases{
        {"128-byte id", candidate("pexels", std::string(128, 'a'), "image"), "original", {}, "平台资源 ID 无效",
         false, false},
        {"dotted id", candidate("pexels", "123.45", "image"), "original", {}, "平台资源 ID 无效", false, false},
        {"non-ASCII id", candidate("pexels", "caf\xC3\xA9", "image"), "original", {}, "平台资源 ID 无效", false, false},
        {"empty id", candidate("pexels", "", "image"), "original", {}, "平台资源 ID 无效", false, false},
        {"numeric id", candidate("pexels", 12345, "image"), "original", {}, "资源 ID 缺失", false, false},
        {"no kind", Json{{"provider", "pexels"}, {"providerAssetId", "12345"}}, "original", {}, "媒体类型缺失",
         false, false},
        {"127-byte id reaches the provider", candidate("pexels", std::string(127, 'a'), "image"), "original", {},
         "资源平台返回 HTTP 404", true, false},
        {"Pixabay without hits", candidate("pixabay", "42", "image"), "original",
         [](testing::HttpsStandIn& server, const fs::path&) {
             // The answer itself is a success; the empty hits list is what marks the asset as
             // withdrawn.
             server.answer("pixabay.com", "/api/", json_value_answer(Json{{"totalHits", 0}, {"hits", Json::array()}}));
         },
         "素材已下架", true, false},
        {"another id in the answer", candidate("pexels", "12345", "image"), "original",
         [](testing::HttpsStandIn& server, const fs::path&) {
             // Item 999 is otherwise complete, so only the comparison with the requested 12345 can
             // stop it.
             server.answer("api.pexels.com", "/v1/photos/12345",
                           json_value_answer(Json{{"id", 999},
                                            {"url", "https://www.pexels.com/photo/999/"},
                                            {"src", {{"original", "https://images.pexels.com/photos/999/a.jpeg"}}}}));
         },
         "资源平台返回的 ID 不匹配", true, false},
        {"an extension not accepted", candidate("freesound", "9001", "audio"), "original",
         freesound_original("gif", "mp3"), "当前不支持此资源格式", true, false},
        {"Unsplash without tracking", candidate("unsplash", "u-1", "image"), "original",
         [](testing::HttpsStandIn& server, const fs::path&) {
             // Unsplash needs a download to be reported, so an item without a tracking address
             // fails even though its image address is present.
             server.answer("api.unsplash.com", "/photos/u-1", json_value_answer(unsplash_item(nullptr)));
         },
         "缺少 Unsplash 下载统计地址", true, false},
        {"tracking on another host", candidate("unsplash", "u-1", "image"), "original",
         [](testing::HttpsStandIn& server, const fs::path&) {
             // The path would be acceptable, but the host is unsplash.com and not
             // api.unsplash.com.
             server.answer("api.unsplash.com", "/photos/u-1",
                           json_value_answer(unsplash_item("https://unsplash.com/photos/u-1/download")));
         },
         "下载统计地址无效", true, false},
        {"tracking on another path", candidate("unsplash", "u-1", "image"), "original",
         [](testing::HttpsStandIn& server, const fs::path&) {
             // The reverse of the case above: the right host, but a path outside /photos/.
             server.answer("api.unsplash.com", "/photos/u-1",
                           json_value_answer(unsplash_item("https://api.unsplash.com/users/fay")));
         },
         "下载统计地址无效", true, false},
        {"tracking refused", candidate("unsplash", "u-1", "image"), "original",
         [](testing::HttpsStandIn& server, const fs::path&) {
             server.answer("api.unsplash.com", "/photos/u-1/download", {.status = 401});
         },
         "资源平台拒绝访问：请检查 API Key、账户授权及下载权限", true, false},
        {"announced above 512 MiB", candidate("pexels", "12345", "image"), "original",
         [](testing::HttpsStandIn& server, const fs::path&) {
             // 512 MiB is 536870912 bytes, and the stated length is one more. The three bytes
             // served are far below the limit, so the announced length alone causes the refusal,
             // before a folder is made.
             server.answer("images.pexels.com", "/photos/12345/a.jpeg",
                           {.body = "\xFF\xD8\xFF", .stated_length = 536870913});
         },
         "素材超过 512 MiB 下载限制", true, false},
        // The connection closes before the announced length.
        {"a short body", candidate("pexels", "12345", "image"), "original",
         [](testing::HttpsStandIn& server, const fs::path& files) {
             // The stated length is 100 bytes more than the body. The bytes that do arrive are a
             // proper JPEG start, so only the count shows the loss.
             const std::string jpeg = testing::stock_media_bytes(files, "jpeg");
             server.answer("images.pexels.com", "/photos/12345/a.jpeg",
                           {.body = jpeg, .stated_length = jpeg.size() + 100});
         },
         "资源文件为空或下载不完整", true, true},
        {"an empty body", candidate("pexels", "12345", "image"), "original",
         [](testing::HttpsStandIn& server, const fs::path&) {
             server.answer("images.pexels.com", "/photos/12345/a.jpeg", {.body = ""});
         },
         "资源文件为空或下载不完整", true, true},
        {"HTML for a PNG", candidate("openverse", "ov-1", "image"), "original",
         openverse_file("png", {.body = "<!doctype html><html><body>Not found</body></html>"}),
         "下载内容不是所声明的媒体文件", true, true},
        {"a video candidate whose file is audio", candidate("pexels", "777", "video"), "original",
         [mp4_as_audio](testing::HttpsStandIn& server, const fs::path& files) {
             // The address says mp4 and the bytes are an m4a. The check of the first bytes lets
             // them through, and the mismatch is found only when the file is probed and turns out
             // to hold audio.
             server.answer("videos.pexels.com", "/video-files/777/hd.mp4",
                           {.body = testing::stock_media_bytes(files, mp4_as_audio)});
         },
         "下载内容与候选媒体类型不一致", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = transfer(c.candidate, c.variant, c.script);
        ASSERT_FALSE(outcome.asset.ok()) << outcome.asset->dump();
        EXPECT_EQ(outcome.asset.error().message(), c.message) << outcome.asset.error().full_text();
        EXPECT_EQ(outcome.requests > 0, c.asks_provider);
        // The folder is still there after a failed download; the transfer does not remove what it
        // has made.
        EXPECT_EQ(fs::exists(outcome.temp), c.makes_folder);
    }
    {
        // With the token unset, freesound still loads by its API key, but the original is not
        // available. The transfer names the preview as an explicit choice and does not switch to
        // it by itself.
        const testing::ScopedEnv no_token("VANTREL_STOCK_FREESOUND_ACCESS_TOKEN", std::nullopt);
        const Outcome outcome = transfer(candidate("freesound", "9001", "audio"));
        EXPECT_EQ(outcome.asset.error().message(), "此素材的原始文件暂不可用；试听版本请显式选择 preview");
        // The log covers the whole test, so this also shows that the "gif" case above fetched no
        // file.
        EXPECT_EQ(ground->targets("cdn.freesound.org").size(), 0u);
    }
    // A refused tracking request fetched no file.
    EXPECT_TRUE(ground->targets("images.unsplash.com").empty());
}

// The tracking request carries the Unsplash authorisation, so its path is
// judged as the request goes out: after dot segments, plain or
// percent-encoded, have been resolved.
TEST_F(StockFileTransfer, TheTrackingAddressStaysUnderPhotos) {
    // One tracking address as the provider might give it, and what should go out for it.
    struct Case {
        std::string tracking;
        std::optional<std::string> sent;  // the tracking request's target; nullopt: refused
    };
    const std::string api = "https://api.unsplash.com";
    // The path is judged in its resolved form: /photos/../me/download becomes /me/download and is
    // refused, while /photos/other/../u-1/download stays under /photos/ and goes out shortened. An
    // encoded dot counts as a dot, and %70 is the letter p, so /%70hotos/ is accepted. An encoded
    // slash or backslash after the dots is refused too.
    const std::vector<Case> cases{
        {api + "/photos/../me/download", std::nullopt},
        {api + "/photos/%2e%2e/me/download", std::nullopt},
        {api + "/photos/%2E./me/download", std::nullopt},
        {api + "/photos/.%2E/me/download", std::nullopt},
        {api + "/photos/u-1/../../me/download", std::nullopt},
        {api + "/photos/u-1/%2e%2e/%2e%2e/me/download", std::nullopt},
        {api + "/photos/..%2fme/download", std::nullopt},
        {api + "/photos/..%2Fme/download", std::nullopt},
        {api + "/photos/..%5cme/download", std::nullopt},
        {api + "/photos/%2e%2e%2fme/download", std::nullopt},
        {api + "/photos/..", std::nullopt},
        {api + "/photos/u-1/download", "/photos/u-1/download"},
        {api + "/photos/u-1/./download", "/photos/u-1/download"},
        {api + "/photos/other/../u-1/download", "/photos/u-1/download"},
        {api + "/%70hotos/u-1/download", "/photos/u-1/download"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tracking);
        // Earlier cases have already left targets for this host in the log, so their number is
        // kept to cut them off below.
        const std::size_t before = ground->targets("api.unsplash.com").size();
        const Outcome outcome = transfer(candidate("unsplash", "u-1", "image"), "original",
                                         [&c](testing::HttpsStandIn& server, const fs::path&) {
                                             server.answer("api.unsplash.com", "/photos/u-1",
                                                           json_value_answer(unsplash_item(c.tracking)));
                                             // The address outside /photos/ is answered as well,
                                             // so a request sent there would succeed and show up
                                             // in the checks instead of ending in a 404.
                                             server.answer("api.unsplash.com", "/me/download",
                                                           json_value_answer(Json::object()));
                                         });
        const std::vector<std::string> targets = ground->targets("api.unsplash.com");
        // Keeps only the targets that this case added to the log.
        const std::vector<std::string> made(targets.begin() + static_cast<std::ptrdiff_t>(before), targets.end());
        if (!c.sent) {
            ASSERT_FALSE(outcome.asset.ok());
            EXPECT_EQ(outcome.asset.error().message(), "下载统计地址无效");
            EXPECT_EQ(made, std::vector<std::string>{"/photos/u-1"}) << "only the item was read";
            continue;
        }
        ASSERT_TRUE(outcome.asset.ok()) << outcome.asset.error().full_text();
        // The order matters: the item is read first, because the tracking address comes from it.
        EXPECT_EQ(made, (std::vector<std::string>{"/photos/u-1", *c.sent}));
    }
}

// Takes each accepted extension through the full transfer with real media bytes, so the declared
// format, the first bytes and the probed kind must all agree. A newly accepted format needs an
// entry in one of the lists below.
TEST_F(StockFileTransfer, EveryAcceptedFormatPassesItsChecks) {
    struct Case {
        Json candidate;
        Script script;
        const char* kind;
        const char* picture;
    };
    // The mp4 case needs no script because the standard fixtures already serve it. Stills have an
    // empty picture name, which turns off the check for an extra image.
    std::vector<std::pair<std::string, Case>> cases{
        {"mp4", {candidate("pexels", "777", "video"), {}, "video", "thumbnail.jpg"}},
        {"webm",
         {candidate("freesound", "9001", "video"), freesound_original("webm", "webm"), "video", "thumbnail.jpg"}},
    };
    for (const char* still : {"jpg", "jpeg", "png", "webp"}) {
        cases.push_back({still, {candidate("openverse", "ov-1", "image"), {}, "image", ""}});
        // The bytes are read when the script runs, since the files folder is passed in only then.
        // Capturing the pointer is enough, as it refers to a string literal.
        cases.back().second.script = [still](testing::HttpsStandIn& server, const fs::path& files) {
            openverse_file(still, {.body = testing::stock_media_bytes(files, still)})(server, files);
        };
    }
    // "aif" is an AIFF-C file; "mp3" starts with the frame bytes FF FB.
    for (const char* sound : {"mp3", "m4a", "wav", "flac", "ogg", "aiff", "aif"})
        cases.push_back({sound, {candidate("freesound", "9001", "audio"), freesound_original(sound, sound), "audio",
                                 "waveform.png"}});
    for (const auto& [extension, c] : cases) {
        SCOPED_TRACE(extension);
        const Outcome outcome = transfer(c.candidate, "original", c.script);
        ASSERT_TRUE(outcome.asset.ok()) << outcome.asset.error().full_text();
        const Json& asset = *outcome.asset;
        // The extension is kept as declared: jpeg does not become jpg, nor aif become aiff.
        EXPECT_EQ(fs::path(asset["path"].get<std::string>()).filename(), "source." + extension);
        EXPECT_EQ(asset["kind"], c.kind);
        EXPECT_EQ(asset["source"]["variant"], "original");
        if (*c.picture) {
            EXPECT_TRUE(fs::exists(outcome.temp / c.picture));
        }
        // The last count in the job record must match the size of the finished file.
        EXPECT_EQ(outcome.job["downloadedBytes"], asset["size"]);
    }
    // These two lines check the sample files and not the transfer. They make sure that the mp3
    // case covers a file without a leading ID3 tag, and that the aif case covers the AIFC form
    // type, which follows "FORM" and a four-byte size at offset 8.
    EXPECT_EQ(testing::stock_media_bytes(ground->files.path(), "mp3").substr(0, 2), "\xFF\xFB");
    EXPECT_EQ(testing::stock_media_bytes(ground->files.path(), "aif").substr(8, 4), "AIFC");
}

TEST_F(StockFileTransfer, ThePreviewAndItsProgress) {
    const std::string mp3 = testing::stock_media_bytes(ground->files.path(), "mp3");
    // Sends the file in about 25 pieces with 40 ms between them, roughly a second in all, so that
    // progress can be reported along the way. For 10000 bytes a piece is 10000 / 25 + 1 = 401
    // bytes. The added 1 keeps the piece above zero for very small files.
    const auto trickled = [&](bool state_length) {
        return [&mp3, state_length](testing::HttpsStandIn& server, const fs::path&) {
            server.answer("cdn.freesound.org", "/previews/9/9001-hq.mp3",
                          {.body = mp3,
                           .state_length = state_length,
                           .trickle_pause = std::chrono::milliseconds(40),
                           .trickle_bytes = mp3.size() / 25 + 1});
        };
    };
    for (const bool known : {true, false}) {
        SCOPED_TRACE(known ? "announced length" : "no length");
        // A new log for each round keeps the events of the first round out of the second.
        testing::FrontendEventLog events;
        const Outcome outcome = transfer(candidate("freesound", "9001", "audio"), "preview", trickled(known));
        ASSERT_TRUE(outcome.asset.ok()) << outcome.asset.error().full_text();
        EXPECT_EQ((*outcome.asset)["source"]["variant"], "preview");
        EXPECT_EQ(outcome.job["downloadedBytes"], mp3.size());
        // Without an announced length the total is stored as null, not as zero or as the bytes
        // received so far.
        EXPECT_EQ(outcome.job["totalBytes"], known ? Json(mp3.size()) : Json(nullptr));
        const std::vector<double> progress = events.job_progress();
        // Two events at least show that progress was reported more than once, and they make the
        // call to back() below valid.
        ASSERT_GE(progress.size(), 2u);
        for (const double value : progress) {
            // Progress stays at or below 0.9 through the whole transfer, so a finished download is
            // not yet shown as a finished job.
            EXPECT_LE(value, 0.9);
            // With no total there is no fraction to work out, so the value remains at zero while
            // the bytes are still counted.
            if (!known) {
                EXPECT_EQ(value, 0.0);
            }
        }
        if (known) {
            EXPECT_GT(progress.back(), 0.0);
        }
    }
}

}  // namespace
}  // namespace vantrel::online
