/*
 * Runs imports from a list of paths to the stored project document, with real media where the
 * result matters and shell scripts in place of FFmpeg and ffprobe where order, count or failure
 * does. An import probes its files, prepares thumbnails and waveforms, and then stores the assets
 * in one step that raises the revision and sends one event. A refused import must leave the
 * document and the event log untouched. The last two groups check the reading of probe results and
 * the lookup by path without running any program.
 */
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <sstream>
#include <vector>

#include "base/files.h"
#include "base/number_text.h"
#include "base/process.h"
#include "base/runtime.h"
#include "media/media_import.h"
#include "media/media_pictures.h"
#include "media/media_probe.h"
#include "store/project_creation.h"
#include "store/project_document.h"
#include "store/project_lookup.h"
#include "tests/support/frontend_event_log.h"
#include "tests/support/media_files.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_ffmpeg.h"
#include "tests/support/shell_script.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::media {
namespace {
namespace fs = std::filesystem;
using namespace testing;

// "width,height" of the first video stream of a picture or video.
std::string picture_size(const fs::path& file) {
    ProcessSpec spec{.program = "ffprobe",
                     .args = {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height", "-of",
                              "csv=p=0", file.string()}};
    const auto output = MUST(block_on(run_process(spec)));
    // The csv form without its section name leaves a line such as "480,360" and a newline.
    // Trailing newlines and commas are stripped so that the text can be compared as it is.
    std::string text = output.stdout_bytes;
    while (!text.empty() && (text.back() == '\n' || text.back() == ',')) text.pop_back();
    return text;
}

// Returns a reference into the document, which must outlive it. Looking up by name keeps the
// checks independent of the order of the assets.
const Json& asset_named(const Json& document, const std::string& name) {
    for (const Json& asset : document["assets"]) {
        if (asset["name"] == name) return asset;
    }
    // Static, so that the returned reference stays valid when nothing matches. The failure is
    // recorded and the caller goes on with a null value.
    static const Json none;
    ADD_FAILURE() << "no asset " << name;
    return none;
}

class MediaImport : public ::testing::Test {
protected:
    // The generated media outlive the single case. They are removed here, after the last case of
    // the suite, and not in a destructor at program exit.
    static void TearDownTestSuite() { media_.reset(); }

    void SetUp() override {
        project_ = MUST(store::create_project("导入测试"));
        // Creating the project may already have sent events; dropping them lets each case count
        // from zero.
        events_.clear();
    }

    std::string project_id() const { return project_["id"]; }
    // The revision from the project's creation. Importing does not update project_, so after one
    // successful import the document is at this value plus 1, and a check of the current state
    // needs stored_revision().
    std::uint64_t revision() const { return project_["revision"]; }
    fs::path project_folder() const { return MUST(store::find_project_directory(project_id())); }
    std::uint64_t stored_revision() const {
        return MUST(store::read_project_document(project_id()))["revision"].get<std::uint64_t>();
    }
    // Passes the revision from creation as the one the import builds on, and blocks until the
    // import has ended.
    Result<Json> import(std::vector<fs::path> paths) {
        return block_on(import_assets_tracked(project_id(), revision(), std::move(paths)));
    }
    // Made with FFmpeg's lavfi sources on first use, shared by the tests of
    // this process.
    static fs::path media(const std::string& name) {
        if (!media_) media_ = std::make_unique<TempDir>();
        const fs::path file = media_->path() / name;
        // Derived media call this function again for their inputs: "rotated.mp4" needs
        // "video.mp4", and "song.mp3" needs "plain.mp3" and "cover.png". Returning at once for an
        // existing file means each input is made a single time.
        if (fs::exists(file)) return file;
        if (name == "video.mp4") {
            make_video_clip(file, {.size = "320x240",
                                   .seconds = 1.0,
                                   .output_options = {"-pix_fmt", "yuv420p", "-shortest"}});
        } else if (name == "rotated.mp4") {
            // Streams are copied, so the picture stays 320x240 and just the metadata asks for a
            // quarter turn. The import has to swap the sides to 240x320 itself.
            make_media({"-i", media("video.mp4").string(), "-c", "copy", "-metadata:s:v:0", "rotate=90", file.string()});
        } else if (name == "tone.wav" || name == "plain.mp3") {
            make_audio(file, 1.0);
        } else if (name == "photo.jpg") {
            make_image(file, "testsrc=duration=1:size=320x240:rate=25");
        } else if (name == "cover.png") {
            make_image(file, "testsrc=size=64x64");
        } else if (name == "song.mp3") {
            // Both inputs are mapped in, and the picture stream is flagged as an attached cover,
            // which makes the song carry a video stream.
            make_media({"-i", media("plain.mp3").string(), "-i", media("cover.png").string(), "-map", "0", "-map",
                        "1", "-c", "copy", "-id3v2_version", "3", "-disposition:v:0", "attached_pic", file.string()});
        }
        return file;
    }

    static inline std::unique_ptr<TempDir> media_;
    TempHome home_;
    Json project_;
    FrontendEventLog events_;
};

TEST_F(MediaImport, EachKindIsDescribedAndGetsItsPicture) {
    const Json document = MUST(import({media("video.mp4"), media("rotated.mp4"), media("tone.wav"),
                                       media("photo.jpg"), media("song.mp3")}));
    ASSERT_EQ(document["assets"].size(), 5u);
    // Five assets raise the revision by 1, not by 5, because they are stored together.
    EXPECT_EQ(document["revision"], revision() + 1);
    // Thumbnails are 480 wide and keep the shape: 320x240 gives 240 * 480 / 320 = 360 in height,
    // and the rotated 240x320 gives 640. The waveform has a fixed size of 2048x256. Sound without
    // a picture has size 0x0 and a rate of 30.
    const struct {
        const char* name;
        const char* kind;
        std::uint64_t width, height;
        double fps;
        bool has_audio;
        const char* picture;  // the thumbnail or waveform and its size, if any
        const char* picture_size;
    } expected[] = {
        {"video.mp4", "video", 320, 240, 25.0, true, "thumb", "480,360"},
        {"rotated.mp4", "video", 240, 320, 25.0, true, "thumb", "480,640"},
        {"tone.wav", "audio", 0, 0, 30.0, true, "wave", "2048,256"},
        {"photo.jpg", "image", 320, 240, 25.0, false, nullptr, nullptr},
        // Cover art makes a song a video with sound.
        {"song.mp3", "video", 64, 64, 30.0, true, "thumb", "480,480"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const Json& asset = asset_named(document, e.name);
        EXPECT_EQ(asset["kind"], e.kind);
        EXPECT_EQ(asset["path"], media(e.name).string());
        EXPECT_EQ(asset["width"].get<std::uint64_t>(), e.width);
        EXPECT_EQ(asset["height"].get<std::uint64_t>(), e.height);
        // The number type matters as well as the value: a whole rate such as 25 must still be
        // stored as a floating-point number.
        EXPECT_TRUE(asset["fps"].is_number_float());
        EXPECT_DOUBLE_EQ(asset["fps"].get<double>(), e.fps);
        EXPECT_EQ(asset["hasAudio"], e.has_audio);
        EXPECT_EQ(asset["size"].get<std::uint64_t>(), fs::file_size(media(e.name)));
        EXPECT_TRUE(asset["duration"].is_number_float());
        // The clips last about one second, so half a second leaves room for the rounding of
        // codecs. An image's duration is checked for its type alone.
        if (std::string(e.kind) != "image") {
            EXPECT_GT(asset["duration"].get<double>(), 0.5);
        }
        const std::string id = asset["id"];
        const fs::path thumb = project_folder() / ("thumb-" + id + ".jpg");
        const fs::path wave = project_folder() / ("wave-" + id + ".png");
        // Both names are checked for each asset, so a picture of the wrong kind also fails. The
        // photo must have neither, as it serves as its own thumbnail.
        EXPECT_EQ(fs::exists(thumb), e.picture && std::string(e.picture) == "thumb");
        EXPECT_EQ(fs::exists(wave), e.picture && std::string(e.picture) == "wave");
        if (e.picture) {
            EXPECT_EQ(picture_size(std::string(e.picture) == "thumb" ? thumb : wave), e.picture_size);
        }
    }
    const std::vector<FrontendEvent> events = events_.events();
    // One event stands for the whole batch and names the project but not the assets, so a listener
    // has to read the document again.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "project-changed");
    EXPECT_EQ(to_compact_json(events[0].value()), to_compact_json(Json{{"projectId", project_id()}}));
    // The first visual asset sized the empty project's canvas.
    EXPECT_EQ(document["timeline"]["width"], 320u);
    EXPECT_EQ(document["timeline"]["fps"], 25u);
}

// The page refreshes on its own clock: once the document names an asset,
// its thumbnail must be there, or the bin shows none.
TEST_F(MediaImport, TheThumbnailIsMadeBeforeTheAssetIsStored) {
    // Fetched before the scripted FFmpeg is set up, so that making the clip can't run through the
    // script.
    const fs::path video = media("video.mp4");
    const fs::path seen = home_.root() / "document-at-thumbnail.json";
    // The script first copies the project document as it is at that moment. The empty loop then
    // leaves the last argument in "last", which is the output file, and the redirection creates it
    // empty so that the run counts as a success.
    const ScriptedFfmpeg ffmpeg(home_.root(), "cp '" + (project_folder() / "project.json").string() + "' '" +
                                                  seen.string() + "'\nfor last; do :; done\n: > \"$last\"\n");
    const Json document = MUST(import({video}));
    EXPECT_EQ(document["assets"].size(), 1u);
    // The copy taken during the thumbnail run still has no assets, which proves that the picture
    // came first.
    EXPECT_EQ(MUST(read_json_file(seen))["assets"], Json::array());
    EXPECT_TRUE(fs::exists(project_folder() / ("thumb-" + document["assets"][0]["id"].get<std::string>() + ".jpg")));
}

TEST_F(MediaImport, MoreThanAHundredPathsAreRefusedBeforeProbing) {
    const fs::path probed = home_.root() / "probed";
    // Leaves a file behind whenever it is run, so that its absence proves no probing took place.
    const fs::path ffprobe = write_script(home_.root() / "ffprobe", "touch '" + probed.string() + "'; exit 1");
    ScopedEnv fake("VANTREL_FFPROBE", ffprobe.string());
    // The path does not exist either, so getting the message about the count shows that the limit
    // is checked before any file.
    auto refused = import(std::vector<fs::path>(101, home_.root() / "tone.wav"));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "一次最多导入 100 个素材");
    EXPECT_FALSE(fs::exists(probed));
    EXPECT_TRUE(events_.events().empty());
}

TEST_F(MediaImport, AHundredPathsAreImported) {
    // Stand-ins answer like ffprobe and FFmpeg, so that the count is tested
    // without two hundred real runs.
    const fs::path ffprobe = write_script(
        home_.root() / "ffprobe",
        R"(echo '{"streams":[{"codec_type":"audio"}],"format":{"duration":"1.5"}}')");
    // Reports success without drawing anything, and the import must still store the assets.
    const fs::path ffmpeg = write_script(home_.root() / "ffmpeg", "exit 0");
    ScopedEnv fake_probe("VANTREL_FFPROBE", ffprobe.string());
    ScopedEnv fake_ffmpeg("VANTREL_FFMPEG", ffmpeg.string());
    std::vector<fs::path> paths;
    for (int i = 0; i < 100; ++i) {
        paths.push_back(home_.root() / ("clip-" + std::to_string(i) + ".wav"));
        write_text(paths.back(), "x");
    }
    const Json document = MUST(import(paths));
    EXPECT_EQ(document["assets"].size(), 100u);
    // The assets keep the order of the given paths, so the last one lands at index 99.
    EXPECT_EQ(document["assets"][99]["name"], "clip-99.wav");
}

TEST_F(MediaImport, AFolderAmongThePathsChangesNothing) {
    const std::string before = read_text(project_folder() / "project.json");
    // The folder stands between two files that could be imported alone. One bad path refuses the
    // whole list, including the file before it.
    auto refused = import({media("tone.wav"), home_.root(), media("photo.jpg")});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "请选择文件");
    EXPECT_EQ(stored_revision(), revision());
    EXPECT_EQ(read_text(project_folder() / "project.json"), before);
    EXPECT_TRUE(events_.events().empty());
}

TEST_F(MediaImport, ProbeFollowsLinksAndReportsMissingFiles) {
    fs::create_symlink(media("tone.wav"), home_.root() / "link.wav");
    const Json asset = MUST(block_on(probe_media_file(home_.root() / "link.wav")));
    // The asset is stored under the target of the link and takes its name from there, not from
    // "link.wav".
    EXPECT_EQ(asset["path"], media("tone.wav").string());
    EXPECT_EQ(asset["name"], "tone.wav");

    auto missing = block_on(probe_media_file(home_.root() / "none.wav"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message(), "素材文件不存在");
    // The message is meant for the user; the underlying error must stay attached as its cause.
    ASSERT_NE(missing.error().cause(), nullptr);
}

TEST_F(MediaImport, ExistingWaveformIsReusedWithoutRunningFfmpeg) {
    const Json asset = MUST(block_on(probe_media_file(media("tone.wav"))));
    // The waveform's name follows from the asset's id. The content is no picture at all, which
    // shows that an existing file is taken as it is.
    write_text(project_folder() / ("wave-" + asset["id"].get<std::string>() + ".png"), "damaged");
    const fs::path ffmpeg = write_script(home_.root() / "ffmpeg", "exit 1");
    ScopedEnv failing("VANTREL_FFMPEG", ffmpeg.string());
    MUST(block_on(prepare_waveform(project_id(), asset)));
    auto refused = block_on(make_thumbnail(Json::object(), home_.root() / "t.jpg"));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "缺少字段 path");
}

TEST_F(MediaImport, AWaveformAskedForByManyAtOnceIsDrawnOnceAndWhole) {
    const Json asset = MUST(block_on(probe_media_file(media("tone.wav"))));
    const fs::path wave = project_folder() / ("wave-" + asset["id"].get<std::string>() + ".png");
    {
        // The real FFmpeg, counted; each draw is slowed so that the askers meet.
        ScriptedFfmpeg ffmpeg(home_.root(), "sleep 0.3; exec ffmpeg \"$@\"");
        // The async policy gives each request a thread of its own. A deferred one would run at
        // get(), one after the other, and the requests would never overlap.
        std::vector<std::future<Result<void>>> asked;
        for (int i = 0; i < 4; ++i)
            asked.push_back(std::async(std::launch::async, [&] { return block_on(prepare_waveform(project_id(), asset)); }));
        for (auto& answer : asked) MUST(answer.get());
        // Four requests and one run: the later ones have to wait for the first draw and share its
        // result.
        EXPECT_EQ(ffmpeg.pids().size(), 1u);
    }
    EXPECT_EQ(picture_size(wave), "2048,256");

    // A failed draw leaves neither the picture nor its temporary file.
    fs::remove(wave);
    ScriptedFfmpeg failing(home_.root(), "echo broken >&2; exit 1");
    EXPECT_FALSE(block_on(prepare_waveform(project_id(), asset)).ok());
    // Looks for "wave-" anywhere in the name, so that a temporary file with something put before
    // or after it is caught too.
    for (const auto& entry : fs::directory_iterator(project_folder()))
        EXPECT_EQ(entry.path().filename().string().find("wave-"), std::string::npos) << entry.path();
}

TEST(AssetFromProbe, ReadsKindSizeRateAndDuration) {
    // Builds an answer in the shape of ffprobe's JSON. The sound stream is present every time; a
    // null video or duration leaves that part out, which is not the same as an empty value.
    const auto probe = [](Json video, const char* duration) {
        Json streams = Json::array();
        if (!video.is_null()) streams.push_back(video);
        streams.push_back(Json{{"codec_type", "audio"}});
        Json format = Json::object();
        if (duration) format["duration"] = duration;
        return Json{{"streams", streams}, {"format", format}};
    };
    // The turn of -90 stands in the second side data entry, so the search must go past the first.
    // It swaps 1920x1080 to 1080x1920, and 30000 / 1001 gives the rate 29.97002997002997.
    const Json portrait = {{"codec_type", "video"}, {"width", 1920u}, {"height", 1080u},
                           {"avg_frame_rate", "30000/1001"},
                           {"side_data_list", Json::array({Json{{"side_data_type", "x"}}, Json{{"rotation", -90}}})}};
    // The extension, in any case, makes a single picture an image, and an image may lack a
    // duration, which then counts as 0. For video and sound a duration of "0" or "abc" is an
    // error. A missing frame rate becomes 30. An empty stream list means an unsupported type,
    // while a missing one is reported as a missing array.
    const struct {
        const char* name;
        Json probe;
        std::string expected;  // "kind width height fps duration" or the error
    } cases[] = {
        {"phone.mov", probe(portrait, "2.5"), "video 1080 1920 29.97002997002997 2.5"},
        {"Photo.JPG", probe({{"codec_type", "video"}, {"width", 8u}, {"height", 6u}}, nullptr), "image 8 6 30 0"},
        {"still.mov", probe({{"codec_type", "video"}, {"avg_frame_rate", "0/0"}}, "0"), "无法读取素材时长"},
        {"a.wav", probe(nullptr, "1"), "audio 0 0 30 1"},
        {"a.wav", probe(nullptr, "abc"), "无法读取素材时长"},
        {"a.bin", Json{{"streams", Json::array()}}, "不支持的素材类型"},
        {"a.bin", Json{{"format", Json::object()}}, "缺少数组 streams"},
    };
    for (const auto& c : cases) {
        auto asset = asset_from_probe(c.probe, fs::path("/media") / c.name, 7u);
        std::ostringstream described;
        if (asset.ok()) {
            const Json& a = asset.value();
            // f64_to_string writes whole values without a fraction, so a rate of 30.0 reads "30"
            // in the expected text.
            described << a["kind"].get<std::string>() << ' ' << a["width"] << ' ' << a["height"] << ' '
                      << f64_to_string(a["fps"].get<double>()) << ' ' << f64_to_string(a["duration"].get<double>());
        } else {
            described << asset.error().message();
        }
        EXPECT_EQ(described.str(), c.expected) << c.name;
    }
}

TEST(FindEntryByPath, ComparesComponents) {
    // The first record has a number as its path and must be skipped, not fail the search. The
    // second equals "/a/b/c" once empty and "." components are dropped. It stands before the
    // literal match, so id 1 is found and not 2.
    const Json records = Json::array({Json{{"path", 3u}}, Json{{"path", "/a//b/./c/"}, {"id", "1"}},
                                      Json{{"path", "/a/b/c"}, {"id", "2"}}});
    const struct {
        const char* path;
        // Null means no match: letter case counts, a relative path differs from an absolute one,
        // and a parent folder does not match what lies below it.
        const char* id;
    } cases[] = {{"/a/b/c", "1"}, {"/a/b/./c", "1"}, {"/A/b/c", nullptr}, {"a/b/c", nullptr}, {"/a/b", nullptr}};
    for (const auto& c : cases) {
        const Json* found = find_entry_by_path(records, c.path);
        EXPECT_EQ(found ? std::optional<std::string>((*found)["id"]) : std::nullopt,
                  c.id ? std::optional<std::string>(c.id) : std::nullopt)
            << c.path;
    }
}

}  // namespace
}  // namespace vantrel::media
