// The paid generation tools and the import of their outputs against the
// cloud stand-in, with real pictures and clips made by FFmpeg: records
// written before "create", reused request keys, recovery of uncertain
// receipts, downloads with their checks, the import into the project, and
// the completion analytics.

#include "online/generation_tools.h"

#include <gtest/gtest.h>

#include "base/analytics.h"
#include "base/files.h"
#include "base/time.h"
#include "net/test_seams.h"
#include "online/generation_jobs.h"
#include "online/generation_outputs.h"
#include "online/generation_reference.h"
#include "tests/support/media_files.h"
#include "tests/support/online/cloud_test_ground.h"
#include "tests/support/recorded_analytics.h"
#include "base/uuid.h"
#include "tests/support/store/project_documents.h"
#include "tests/support/store/stored_projects.h"

namespace vantrel::online {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "7a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
// The eight bytes that open a PNG file. The first escape ends at P, which is no hex digit, so the
// literal needs no split.
const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Two calls with the same prompt build equal orders, and another prompt makes a different one; the
// tests of reused keys rest on that.
Json image_input(const std::string& prompt = "a red fox") {
    return Json{{"modelId", "flux-schnell"}, {"prompt", prompt}, {"aspectRatio", "1:1"}, {"imageCount", 1}};
}

// Runs a tool's coroutine to its end on the calling thread. The wrapper lambda captures nothing
// and takes the body as a parameter, because a coroutine keeps its parameters in its frame but not
// the captures of its lambda. The callable therefore lives until the task it returned is done.
template <typename Body>
Result<Json> run_tool(Body body) {
    return block_on([](Body body) -> Task<Result<Json>> { co_return co_await body(); }(std::move(body)));
}

// A success reads as "ok", so an unexpected one shows up in the comparison instead of reaching for
// an error that isn't there.
std::string failure_of(const Result<Json>& result) { return result.ok() ? "ok" : result.error().message(); }

class GenerationTools : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here keeps the test body from running, but the members below are already built,
        // since gtest constructs the fixture before it calls SetUp.
        if (!net::test_seams_built()) GTEST_SKIP() << "built without VANTREL_TEST_HOOKS";
    }

    // The price fields are fixed, so two calls differ just in input and key. A test that wants a
    // second order needs a key of its own.
    Json generate_arguments(Json input, const std::string& key = kKey) {
        return Json{{"projectId", project.id}, {"requestKey", key},       {"input", std::move(input)},
                    {"priceVersion", "p-1"},   {"quotedCostUnits", 4}};
    }
    Result<Json> generate(const std::string& media_type, Json arguments) {
        return run_tool([=] { return generate_media(media_type, arguments); });
    }
    Result<Json> get_job(const std::string& job_id) {
        const Json arguments{{"projectId", project.id}, {"jobId", job_id}};
        return run_tool([=] { return get_generation_job(arguments); });
    }
    Result<Json> list_jobs() {
        const Json arguments{{"projectId", project.id}};
        return run_tool([=] { return list_generation_jobs(arguments); });
    }
    // Hands a task straight to the importer without submitting or polling, so a test can use ids
    // and outputs of its own making.
    Result<Json> import_task(Json task) {
        return run_tool([task, id = project.id] { return import_generation_outputs(task, id); });
    }
    // Lists the requests in the order they were sent. A download has no JSON object as its body
    // and shows as "GET"; an object without an action would show as "?".
    std::vector<std::string> actions() const {
        std::vector<std::string> seen;
        for (const Json& body : cloud.bodies()) seen.push_back(body.is_object() ? body.value("action", "?") : "GET");
        return seen;
    }
    fs::path record_path(const std::string& key = kKey) const {
        return project.folder / "generation-jobs" / (std::string(key) + ".json");
    }
    std::string media_file(const std::string& name) const { return (ground.home.root() / name).string(); }

    // The order of the members matters, as each is built from those above it: server and cloud
    // refer into ground, the token needs cloud, with_token needs the token, and the project is
    // written into ground's home. Moving one up would use a member that isn't built yet.
    testing::CloudTestGround ground;
    testing::HttpsStandIn& server = ground.server;
    testing::CloudStandIn& cloud = ground.cloud;
    const std::string token = cloud.add_account(Json{{"id", "user-7"}, {"name", "Gen user"}});
    testing::ScopedEnv with_token{"VANTREL_CLOUD_TOKEN", token};
    // A lambda called on the spot, because the same new id has to go into both the returned struct
    // and the document written to disk.
    testing::TestProject project = [this] {
        const std::string id = new_uuid_v4();
        return testing::TestProject{id, testing::write_project(ground.home, testing::empty_document(id))};
    }();
    std::vector<Json> events() { return analytics.events(); }
    testing::RecordedAnalytics analytics;
};

TEST_F(GenerationTools, ModelsAndQuotesNeedNoLogin) {
    // Hides the fixture's token for the whole test.
    const testing::ScopedEnv no_token("VANTREL_CLOUD_TOKEN", std::nullopt);
    const auto models = run_tool([] { return list_generation_models(Json::object()); });
    ASSERT_TRUE(models.ok()) << models.error().full_text();
    EXPECT_EQ((*models)["mediaType"], "image");
    // Called without arguments, the tool falls back to image and says so in the request.
    EXPECT_EQ(cloud.requests().at(0).body, R"({"action":"models","mediaType":"image"})");

    // An input without a mediaType counts as an image order, so quoting it as video is a mismatch.
    EXPECT_EQ(failure_of(run_tool([] { return quote_generation("video", Json{{"input", {{"prompt", "x"}}}}); })),
              "生成类型不匹配");
    EXPECT_EQ(cloud.requests().size(), 1u) << "a mismatched quote sends nothing";
    EXPECT_TRUE(run_tool([] { return quote_generation("image", Json{{"input", {{"prompt", "x"}}}}); }).ok());
    EXPECT_EQ(cloud.requests().at(1).body, R"({"action":"quote","input":{"prompt":"x"}})");
    // One entry for each request, and neither carried an Authorization header.
    EXPECT_EQ(cloud.authorizations(), (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt}));
}

TEST_F(GenerationTools, SubmissionsAndReusedKeys) {
    const auto first = generate("image", generate_arguments(image_input()));
    ASSERT_TRUE(first.ok()) << first.error().full_text();
    const std::string task_id = cloud.task_for_key(kKey)["id"];
    EXPECT_EQ((*first)["id"], task_id);
    EXPECT_EQ((*first)["projectId"], project.id);
    EXPECT_EQ((*first)["source"].dump(), R"({"origin":"manual"})");
    const Json record = read_json_file(record_path()).value();
    // The dumped text fixes the order of the fields too. taskId stands last because it is added
    // once "create" has answered; the rest is known before.
    EXPECT_EQ(record.dump(),
              R"({"analyticsEpoch":)" + std::to_string(analytics_epoch()) + R"(,"url":")" + ground.origin +
                  R"(","userId":"user-7","requestKey":")" + kKey + R"(","input":)" + image_input().dump() +
                  R"(,"priceVersion":"p-1","quotedCostUnits":4,"source":{"origin":"manual"},"taskId":")" + task_id +
                  R"("})");
    // The account is asked for first, since the record names the user who placed the order.
    EXPECT_EQ(actions(), (std::vector<std::string>{"account", "create"}));
    // The service receives the order, the key and the quoted price. The project id and the source
    // stay in the local record.
    EXPECT_EQ(cloud.bodies().at(1).dump(), R"({"action":"create","input":)" + image_input().dump() +
                                               R"(,"requestKey":")" + kKey +
                                               R"(","priceVersion":"p-1","quotedCostUnits":4})");
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0]["params"].dump(),
              R"({"feature":"image_generation","status":"started","model":"flux-schnell"})");

    // A transport retry: sent again, one record, no second event.
    ASSERT_TRUE(generate("image", generate_arguments(image_input())).ok());
    EXPECT_EQ(actions(), (std::vector<std::string>{"account", "create", "account", "create"}));
    EXPECT_EQ(events().size(), 1u);
    // A default-constructed directory iterator is the end of the range, so the distance is the
    // number of entries. One entry means the retry reused the record.
    EXPECT_EQ(std::distance(fs::directory_iterator(project.folder / "generation-jobs"), fs::directory_iterator{}), 1);

    // The same key for another order: refused before "create".
    EXPECT_EQ(failure_of(generate("image", generate_arguments(image_input("a blue fox")))),
              "这个生成请求已经使用，请刷新后创建新请求");
    // The last request is "account", so the new order is compared with the record after the user
    // is known and before anything is ordered.
    EXPECT_EQ(actions().back(), "account");
    // This key is already used as well, yet the mismatch is what gets reported, so the media type
    // is checked before the record.
    EXPECT_EQ(failure_of(generate("video", generate_arguments(image_input()))), "生成类型不匹配");

    // Video submissions record no event.
    Json video = Json{{"mediaType", "video"}, {"modelId", "flux-dev"}, {"prompt", "waves"}};
    // Needs a fresh key, because kKey now belongs to the fox order.
    ASSERT_TRUE(generate("video", generate_arguments(video, "7a1b2c3d-4e5f-4a6b-8c7d-000000000001")).ok());
    EXPECT_EQ(events().size(), 1u);
}

TEST_F(GenerationTools, UncertainReceiptIsRecoveredByLookup) {
    EXPECT_EQ(list_jobs()->dump(), "[]") << "a project without jobs";
    EXPECT_EQ(actions(), (std::vector<std::string>{"account", "list"}));

    // "create" reaches the service but its answer is lost.
    cloud.lose_create_answers(true);
    EXPECT_EQ(failure_of(generate("image", generate_arguments(image_input()))), "云服务响应无效");
    // The record was on disk before "create" went out, and without an answer it has no taskId.
    // That gap is what the next listing has to close.
    EXPECT_FALSE(read_json_file(record_path())->contains("taskId"));
    const std::string task_id = cloud.task_for_key(kKey)["id"];
    // Finishing the task before the listing makes one list_jobs call do everything: recover the
    // id, fetch the picture and import it.
    cloud.succeed_task(task_id, {{"png", std::string(*read_file_bytes(testing::make_image(media_file("fox.png"))))}});

    const auto listed = list_jobs();
    ASSERT_TRUE(listed.ok()) << listed.error().full_text();
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ((*listed)[0]["id"], task_id);
    EXPECT_EQ((*listed)[0]["assetIds"].size(), 1u);
    // The recovered id is written back to the record, so the file is complete again.
    EXPECT_EQ(read_json_file(record_path()).value()["taskId"], task_id);
    // Kept in a variable because both iterators must come from one vector, and actions() builds a
    // new one at each call. The last four entries belong to the recovery; those before them come
    // from the empty listing and the failed submission.
    const auto sent = actions();
    EXPECT_EQ(std::vector<std::string>(sent.end() - 4, sent.end()),
              (std::vector<std::string>{"account", "lookup", "list", "GET"}));
}

// Adds the result of the comparison, 1 for a GET and 0 otherwise. Output downloads are the GET
// requests; tool actions are sent with a body.
std::size_t downloads_in(const testing::CloudStandIn& cloud) {
    std::size_t count = 0;
    for (const auto& request : cloud.requests()) count += request.method == "GET";
    return count;
}

TEST_F(GenerationTools, OutputsBecomeAssetsOnce) {
    ASSERT_TRUE(generate("image", generate_arguments(image_input())).ok());
    const std::string task_id = cloud.task_for_key(kKey)["id"];
    // Still processing: stamped only, nothing downloaded.
    const auto processing = get_job(task_id);
    ASSERT_TRUE(processing.ok()) << processing.error().full_text();
    EXPECT_EQ((*processing)["status"], "processing");
    EXPECT_FALSE(processing->contains("assetIds"));
    EXPECT_FALSE(fs::exists(project.folder / "generated"));

    const std::string png = *read_file_bytes(testing::make_image(media_file("still.png")));
    const std::string mp4 = *read_file_bytes(testing::make_video_clip(media_file("clip.mp4")));
    cloud.succeed_task(task_id, {{"", png}, {"mp4", mp4}});
    const auto done = get_job(task_id);
    ASSERT_TRUE(done.ok()) << done.error().full_text();
    // Asset paths are stored with symbolic links resolved, so the expected folder starts from the
    // canonical one. Where the temporary directory is itself a link, the plain path wouldn't
    // match.
    const fs::path folder = fs::canonical(project.folder) / "generated" / task_id;
    EXPECT_EQ(*read_file_bytes(folder / "0.png"), png);
    EXPECT_EQ(*read_file_bytes(folder / "1.mp4"), mp4);
    // A reference into done, which lives to the end of the test, so assets[1] can still be used
    // after the later polls.
    const Json& assets = (*done)["project"]["assets"];
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_EQ(assets[0]["path"], (folder / "0.png").string());
    EXPECT_EQ(assets[0]["kind"], "image");
    EXPECT_EQ(assets[1]["path"], (folder / "1.mp4").string());
    // The ids follow the order of the outputs, as do the file names: index 0 is the picture and
    // index 1 the clip.
    EXPECT_EQ((*done)["assetIds"], Json::array({assets[0]["id"], assets[1]["id"]}));
    EXPECT_EQ(downloads_in(cloud), 2u);
    for (const auto& request : cloud.requests())
        if (request.method == "GET") EXPECT_EQ(request.header("authorization"), "Bearer " + token);

    // Polled again: nothing downloaded or imported.
    const auto again = get_job(task_id);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ((*again)["assetIds"], (*done)["assetIds"]);
    // An equal revision shows that the second poll left the project document alone, not just that
    // the asset ids agree.
    EXPECT_EQ((*again)["project"]["revision"], (*done)["project"]["revision"]);
    EXPECT_EQ(downloads_in(cloud), 2u);

    // A deleted asset comes back, from the file already there.
    testing::set_test_project_assets(project, Json::array({assets[1]}));
    // The project now lists just the clip, while both files are still in the generated folder. The
    // import has to notice the missing asset and add it from disk, so the download count stays at
    // 2.
    const auto restored = get_job(task_id);
    ASSERT_TRUE(restored.ok()) << restored.error().full_text();
    EXPECT_EQ((*restored)["project"]["assets"].size(), 2u);
    EXPECT_EQ((*restored)["assetIds"].size(), 2u);
    EXPECT_EQ(downloads_in(cloud), 2u);

    // The id has the accepted form, "gen-" and 40 hex digits, so it is refused for not belonging
    // to the project and not for its shape.
    EXPECT_EQ(failure_of(get_job("gen-" + std::string(40, '0'))), "此任务不属于当前项目");
}

TEST_F(GenerationTools, DownloadChecks) {
    const std::string host = testing::default_cloud_host();
    const std::string hex = "0123456789abcdef0123456789abcdef01234567";
    std::string upper_hex = hex;
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char.
    // Digits come back unchanged.
    for (char& c : upper_hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string with_g = hex;
    // Replaces the "a" at index 10, so the length stays 40 and just the rule about hex digits can
    // fail.
    with_g[10] = 'g';
    // Exactly 20 MiB: 20971520 bytes, of which 8 are the signature and 20971512 are zeros. The
    // limit is inclusive, and one more byte in the next case exceeds it.
    const std::string png_limit = kPngSignature + std::string(20971520 - kPngSignature.size(), '\0');
    struct Case {
        const char* name;
        std::string id;
        Json outputs;  // the task's "outputs" (absent when null and images is given)
        std::string body;
        std::optional<std::string> failure;  // nullopt: the download passes its checks
    };
    // The content is checked against the declared extension, so PNG bytes fail as mp3, and a lone
    // FF is too short to be recognised as MPEG audio. The last row gives a null outputs next to a
    // usable images list: a null field is an error and doesn't fall back to images.
    const std::vector<Case> cases{
        {"the size limit", "gen-" + hex, Json::array({Json::object()}), png_limit, std::nullopt},
        {"one byte more", "gen-" + hex, Json::array({Json::object()}), png_limit + "x", "生成图片过大"},
        {"PNG bytes declared mp3", "gen-" + hex, Json::array({{{"extension", "mp3"}}}), kPngSignature + "rest",
         "生成图片格式无效"},
        {"one byte FF as mp3", "gen-" + hex, Json::array({{{"extension", "mp3"}}}), "\xFF", "生成图片格式无效"},
        {"not a PNG", "gen-" + hex, Json::array({Json::object()}), "GIF89a", "生成图片格式无效"},
        {"an unknown extension", "gen-" + hex, Json::array({{{"extension", "jpg"}}}), "", "生成素材格式无效"},
        {"upper-case hex passes", "gen-" + upper_hex, Json::array({{{"extension", "mp3"}}}), "ID3 tag", std::nullopt},
        {"a g among the digits", "gen-" + with_g, Json::array({Json::object()}), kPngSignature, "生成任务 ID 无效"},
        {"only three digits", "gen-abc", Json::array({Json::object()}), kPngSignature, "生成任务 ID 无效"},
        {"outputs null", "gen-" + hex, Json(), kPngSignature, "图片列表无效"},
    };
    for (const Case& c : cases) {
        // Several rows share one id, and a file already there is used instead of fetched. Without
        // this a row would be judged by the file of an earlier one.
        fs::remove_all(project.folder / "generated");
        server.answer(host, "/api/generation?id=" + c.id + "&index=0", {.body = c.body});
        Json task{{"id", c.id}, {"status", "success"}, {"mediaType", "image"}};
        task["outputs"] = c.outputs;
        if (c.outputs.is_null()) task["images"] = Json::array({Json::object()});
        const auto result = import_task(task);
        const fs::path folder = project.folder / "generated" / c.id;
        if (c.failure) {
            EXPECT_EQ(failure_of(result), *c.failure) << c.name;
            EXPECT_FALSE(fs::exists(folder / "0.png") || fs::exists(folder / "0.mp3")) << c.name;
        } else {
            // The result isn't asserted here: these bodies have the right opening bytes but aren't
            // complete media. What counts is that the file was written in full.
            const std::string written = fs::exists(folder / "0.png") ? "0.png" : "0.mp3";
            EXPECT_EQ(fs::file_size(folder / written), c.body.size()) << c.name;
        }
        // Looks for leftovers after success and failure alike. The folder is tested first because
        // directory_iterator throws when it is missing, as it may be when a row is refused early.
        if (fs::exists(folder))
            for (const auto& entry : fs::directory_iterator(folder))
                EXPECT_FALSE(entry.path().extension() == ".tmp") << c.name << ": " << entry.path();
    }
    // Without a login nothing is fetched.
    const testing::ScopedEnv no_token("VANTREL_CLOUD_TOKEN", std::nullopt);
    fs::remove_all(project.folder / "generated");
    // Counted before the call, so the comparison covers this one import and not the rows above.
    const std::size_t sent = cloud.requests().size();
    EXPECT_EQ(failure_of(import_task(
                  Json{{"id", "gen-" + hex}, {"status", "success"}, {"outputs", Json::array({Json::object()})}})),
              "请先登录 Vantrel 账户");
    EXPECT_EQ(cloud.requests().size(), sent);
}

TEST_F(GenerationTools, CompletionIsReportedOncePerImageJob) {
    ASSERT_TRUE(generate("image", generate_arguments(image_input())).ok());
    const std::string image_task = cloud.task_for_key(kKey)["id"];
    const std::string video_key = "7a1b2c3d-4e5f-4a6b-8c7d-000000000002";
    ASSERT_TRUE(generate("video", generate_arguments(Json{{"mediaType", "video"}}, video_key)).ok());
    const std::string video_task = cloud.task_for_key(video_key)["id"];
    // Works in whole seconds: the current milliseconds are divided by 1000, and five days are
    // 432000 seconds.
    const std::string five_days_ago = format_rfc3339_millis(unix_time_millis() / 1000 - 5 * 86400, 0);
    for (const std::string& id : {image_task, video_task})
        cloud.update_task(id, Json{{"status", "failed"}, {"createdAt", five_days_ago}});
    // Drops the "started" event of the image submission, so the count below covers completions
    // alone.
    analytics.clear();

    // Each job is polled twice, and the second round must add no event.
    for (int poll = 0; poll < 2; ++poll) {
        ASSERT_TRUE(get_job(image_task).ok());
        ASSERT_TRUE(get_job(video_task).ok());
    }
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0]["name"], "feature_used");
    // The job is five days old, 432000000 ms, but the event says 259200000, which is three days.
    // The duration is capped, and that also makes the expected number independent of the clock.
    EXPECT_EQ(events()[0]["params"].dump(),
              R"({"feature":"image_generation","status":"failed","model":"flux-schnell","duration_ms":259200000})");
    // The flag is kept in the record file, and just for the image job; the video record stays
    // without it.
    EXPECT_EQ(read_json_file(record_path()).value()["analyticsReported"], true);
    EXPECT_FALSE(read_json_file(record_path(video_key))->contains("analyticsReported"));

    // A job submitted before the queue was cleared reports nothing.
    const std::string later_key = "7a1b2c3d-4e5f-4a6b-8c7d-000000000003";
    ASSERT_TRUE(generate("image", generate_arguments(image_input("later"), later_key)).ok());
    // Comes between the submission and the completion. The record still holds the analytics epoch
    // from when the job was submitted.
    clear_analytics_queue();
    analytics.clear();
    cloud.update_task(cloud.task_for_key(later_key)["id"], Json{{"status", "failed"}});
    ASSERT_TRUE(get_job(cloud.task_for_key(later_key)["id"]).ok());
    EXPECT_TRUE(events().empty());
    // Set although no event went out: the flag means that the completion has been dealt with, not
    // that something was reported.
    EXPECT_EQ(read_json_file(record_path(later_key)).value()["analyticsReported"], true);
}

TEST_F(GenerationTools, ReferenceUploadedOncePerPicture) {
    const fs::path picture = testing::make_image(project.folder / "big.png", "testsrc=size=4000x3000");
    const Json first{{"id", "pic-1"}, {"kind", "image"}, {"path", picture.string()}, {"name", "Big"}};
    const Json second{{"id", "pic-2"}, {"kind", "image"}, {"path", picture.string()}, {"name", "Same"}};
    const Json animated{
        {"id", "anim-1"}, {"kind", "image"}, {"path", picture.string()}, {"graphic", {{"engine", "remotion"}}}};
    // All three assets point to one file. The second differs from the first in id and name, and
    // the third also has a graphic, which rules it out as a reference.
    testing::set_test_project_assets(project, Json::array({first, second, animated}));
    auto upload = [&](const std::string& asset_id) {
        const Json arguments{{"projectId", project.id}, {"assetId", asset_id}};
        return run_tool([=] { return upload_generation_reference(arguments); });
    };

    EXPECT_EQ(failure_of(upload("anim-1")), "请选择普通图片素材作为参考图");
    EXPECT_EQ(failure_of(upload("missing")), "参考图素材不存在");
    EXPECT_TRUE(cloud.requests().empty()) << "refused before any request";

    const auto uploaded = upload("pic-1");
    ASSERT_TRUE(uploaded.ok()) << uploaded.error().full_text();
    // The id comes from the service; assetId and name come from the local asset.
    EXPECT_EQ(uploaded->dump(), R"({"id":"ref-1","width":null,"assetId":"pic-1","name":"Big"})");
    ASSERT_EQ(cloud.reference_uploads().size(), 1u);
    const std::string png = cloud.reference_uploads()[0];
    ASSERT_TRUE(png.starts_with(kPngSignature));
    // Reads a big-endian 32-bit number. Each byte passes through uint8_t first, because char may
    // be signed and a byte of 0x80 or more would spread its sign over the higher bits.
    const auto be32 = [&](std::size_t at) {
        return (std::uint32_t(std::uint8_t(png[at])) << 24) | (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint32_t(std::uint8_t(png[at + 3]));
    };
    // In a PNG the width is at byte 16 and the height at byte 20, after 8 bytes of signature and 8
    // of chunk header. The 4000x3000 picture is scaled to a longer side of 2048, and 3000 * 2048 /
    // 4000 gives 1536.
    EXPECT_EQ(be32(16), 2048u);
    EXPECT_EQ(be32(20), 1536u);

    const auto cached = upload("pic-2");
    ASSERT_TRUE(cached.ok()) << cached.error().full_text();
    // The upload is remembered by picture and not by asset: the reference id is the same, but
    // assetId and name belong to the asset asked for.
    EXPECT_EQ(cached->dump(), R"({"id":"ref-1","width":null,"assetId":"pic-2","name":"Same"})");
    EXPECT_EQ(cloud.reference_uploads().size(), 1u);
    const auto files =
        std::distance(fs::directory_iterator(project.folder / "generation-references"), fs::directory_iterator{});
    EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace vantrel::online
