/*
 * Stores Whisper-style JSON as the transcript of an asset and checks the saved form, the refusals,
 * the reload and the search. Ingesting converts the segments to utterances and writes one file,
 * together with the path, size and modification time of the media. Loading compares those values
 * with the media file as it is now, so a test that touches or grows the clip makes a stored
 * transcript unusable. The last test looks utterances up by id and needs no project.
 */
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "base/files.h"
#include "content/transcript_document.h"
#include "store/asset_edits.h"
#include "tests/support/store/spoken_project.h"
#include "tests/support/text_files.h"

namespace vantrel::content {
namespace {
namespace fs = std::filesystem;
using testing::SpokenProject;
using testing::whisper_fixture;
using vantrel::testing::read_text;
using vantrel::testing::write_text;

// Wraps a single segment in the smallest accepted envelope, so that a refusal comes from the
// segment itself.
Json one_segment(const Json& segment) { return Json{{"segments", Json::array({segment})}}; }

class TranscriptDocuments : public SpokenProject {
protected:
    Result<Json> ingest(const Json& input) { return ingest_transcript(project_id, asset_id, input); }
    Result<Json> load() { return load_asset_transcript(project_id, asset_id); }
    // Moves the modification time without changing content or size. Five seconds stay visible even
    // where the file system keeps coarse times.
    void touch_clip() { fs::last_write_time(clip, fs::last_write_time(clip) + std::chrono::seconds(5)); }
};

TEST_F(TranscriptDocuments, ImportWritesTheAssetsTranscript) {
    const Json transcript = MUST(ingest(whisper_fixture()));
    // The returned value and the file must agree, so a caller can use the result without reading
    // the file again.
    EXPECT_EQ(MUST(read_json_file(transcript_file())), transcript);
    // The text form tells 1 from 1.0, so this also fixes the number as an integer.
    EXPECT_EQ(to_compact_json(transcript["version"]), "1");
    EXPECT_EQ(transcript["id"].get<std::string>().size(), 36u);
    EXPECT_EQ(transcript["projectId"], project_id);
    EXPECT_EQ(transcript["assetId"], asset_id);
    EXPECT_EQ(transcript["provider"], "local");
    EXPECT_EQ(transcript["model"], "whisper-small");
    EXPECT_EQ(transcript["language"], "en");
    const Json& source = transcript["source"];
    EXPECT_EQ(source["path"], clip.string());
    // The kind of number is checked before its value, because get() would convert a floating-point
    // size without complaint.
    EXPECT_TRUE(source["size"].is_number_unsigned());
    EXPECT_EQ(source["size"].get<std::uint64_t>(), fs::file_size(clip));
    EXPECT_TRUE(source["mtimeMs"].is_number_float());
    EXPECT_EQ(source["duration"], testing::kClipSeconds);

    const Json& utterances = transcript["utterances"];
    ASSERT_EQ(utterances.size(), 4u);
    // Utterance times are written as floating-point numbers, 0.0 here, while word times keep the
    // form of the input, so the first word starts at 0. The utterance text has no leading space
    // but the word " World" keeps its own. The second word's probability of 0.5 is low enough to
    // set needsReview.
    EXPECT_EQ(to_compact_json(utterances[0]),
              R"({"id":"u1","start":0.0,"end":1.5,"text":"Hello World","words":[)"
              R"({"id":"w1","start":0,"end":0.7,"text":"Hello","probability":0.9},)"
              R"({"id":"w2","start":0.7,"end":1.5,"text":" World","probability":0.5}],"needsReview":true})");
    // The word counter runs across utterances; a word's `text` stands in for `word`.
    EXPECT_EQ(utterances[1]["words"][0]["id"], "w3");
    EXPECT_EQ(utterances[1]["words"][1]["id"], "w4");
    EXPECT_EQ(utterances[1]["words"][1]["text"], " line");
    // A word without a probability gets null, and null does not count as a low value, so
    // needsReview stays false.
    EXPECT_TRUE(utterances[1]["words"][1]["probability"].is_null());
    EXPECT_EQ(utterances[1]["needsReview"], false);
    // A segment without words still gets an array, so readers can loop over it without a check.
    EXPECT_EQ(utterances[2]["words"], Json::array());
    EXPECT_EQ(utterances[2]["needsReview"], false);
    EXPECT_EQ(utterances[3]["id"], "u4");
    EXPECT_EQ(utterances[3]["start"], 4.5);
    EXPECT_EQ(utterances[3]["end"], 6.0);

    // A second import replaces the file and gets a new id, which lets a holder of the old id
    // notice the change.
    const Json again = MUST(ingest(whisper_fixture()));
    EXPECT_NE(again["id"], transcript["id"]);
    EXPECT_EQ(MUST(read_json_file(transcript_file()))["id"], again["id"]);
}

TEST_F(TranscriptDocuments, RefusedInputWritesNothing) {
    // A valid word, used where the missing segment text has to be the fault that is reported.
    const Json word_a = Json{{"start", 0.0}, {"end", 0.5}, {"word", "a"}};
    struct Case {
        Json input;
        const char* message;
    } cases[] = {
        {"text", "需要 Whisper JSON 的 segments 或 transcription 数组"},
        {Json{{"segments", "x"}}, "需要 Whisper JSON 的 segments 或 transcription 数组"},
        {Json{{"segments", Json::array()}}, "转录结果为空"},
        {one_segment({{"end", 1.0}, {"text", "a"}}), "缺少转录开始时间"},
        {one_segment({{"start", "0"}, {"end", 1.0}, {"text", "a"}}), "缺少转录开始时间"},
        {one_segment({{"start", 0.0}, {"text", "a"}}), "缺少转录结束时间"},
        {one_segment({{"start", 1.0}, {"end", 1.0}, {"text", "a"}}), "转录时间超出素材"},
        {one_segment({{"start", -0.5}, {"end", 1.0}, {"text", "a"}}), "转录时间超出素材"},
        {one_segment({{"start", 0.0}, {"end", 7.001}, {"text", "a"}}), "转录时间超出素材"},
        {one_segment({{"start", 1.0}, {"end", 2.0}, {"text", "a"},
                      {"words", Json::array({Json{{"start", 0.97}, {"end", 1.5}}})}}),
         "词级时间超出语句范围"},
        {one_segment({{"start", 1.0}, {"end", 2.0}, {"text", "a"},
                      {"words", Json::array({Json{{"start", 1.5}, {"end", 1.2}}})}}),
         "词级时间超出语句范围"},
        {one_segment({{"start", 1.0}, {"end", 2.0}, {"text", "a"},
                      {"words", Json::array({Json{{"end", 1.2}}})}}),
         "无效数值 start"},
        {one_segment({{"start", 1.0}, {"end", 2.0}, {"text", "a"},
                      {"words", Json::array({Json{{"start", 1.2}}})}}),
         "无效数值 end"},
        {one_segment({{"start", 0.0}, {"end", 1.0}, {"words", Json::array({word_a})}}), "缺少字段 text"},
        // The first segment is fine; the second fails, and the first is not kept either.
        {Json{{"segments", Json::array({Json{{"start", 0.0}, {"end", 1.0}, {"text", "ok"}},
                                        Json{{"start", 2.0}, {"end", 1.0}, {"text", "bad"}}})}},
         "转录时间超出素材"},
    };
    for (const Case& c : cases) {
        auto outcome = ingest(c.input);
        ASSERT_FALSE(outcome.ok()) << c.input;
        EXPECT_EQ(outcome.error().message(), c.message) << c.input;
        // All cases share one project, so a file written by any of them would also show up in the
        // cases after it.
        EXPECT_FALSE(fs::exists(transcript_file())) << c.input;
    }
}

TEST_F(TranscriptDocuments, AcceptedTimesAndWordFields) {
    // `segments` is a text here and not an array, so `transcription` is used instead. The segments
    // overlap and the second starts before the first, which is accepted. The word from 0.481 s
    // begins 0.019 s before its utterance and the one to 7.019 s ends 0.019 s after it, both
    // within the slack.
    const Json input = parse_json(R"({"segments": "ignored", "transcription": [
        {"offsets": {"from": 1500, "to": 2750}, "text": "　 "},
        {"start": 0.5, "offsets": {"from": 9000, "to": 7000}, "end": 7,
         "words": [{"start": 0.481, "end": 0.9, "probability": 0.649},
                   {"start": 1.0, "end": 7.019, "probability": 0.65}], "text": "b"},
        {"start": 1, "end": 2, "text": "c", "words": [{"start": 1, "end": 2, "probability": "low"}, {"start": 1, "end": 2}]},
        {"start": 1, "end": 2, "text": "d", "words": [{"start": 1, "end": 2, "probability": 0}]},
        {"start": 1, "end": 2, "text": "e", "words": {"start": 1}}
    ]})").value();
    const Json transcript = MUST(ingest(input));
    const Json& u = transcript["utterances"];
    // Offsets are milliseconds: 1500 becomes 1.5 s and 2750 becomes 2.75 s.
    EXPECT_EQ(u[0]["start"], 1.5);
    EXPECT_EQ(u[0]["end"], 2.75);
    // Trimming covers the full-width space as well as the plain one, and the empty text that
    // remains is allowed.
    EXPECT_EQ(u[0]["text"], "");
    // A direct start wins over the offsets, which would have given 9.0 s.
    EXPECT_EQ(u[1]["start"], 0.5);
    // The input says 7, and the text form shows that the end was turned into a floating-point
    // number.
    EXPECT_EQ(to_compact_json(u[1]["end"]), "7.0");
    EXPECT_EQ(u[1]["words"][0]["text"], "");
    // The limit lies just under 0.65: the word with 0.649 sets the flag, while 0.65 is the value
    // used for its neighbour.
    EXPECT_EQ(u[1]["needsReview"], true);
    EXPECT_EQ(to_compact_json(u[2]["words"][0]["start"]), "1");  // word times stay as given
    // A probability that is a text is ignored just like a missing one.
    EXPECT_EQ(u[2]["needsReview"], false);
    // Zero is a real probability and the lowest one, so it must not be mistaken for a missing
    // value.
    EXPECT_EQ(u[3]["needsReview"], true);
    // Words given as an object are treated as no words and do not cause a refusal.
    EXPECT_EQ(u[4]["words"], Json::array());
    EXPECT_TRUE(transcript["model"].is_null());
    EXPECT_TRUE(transcript["language"].is_null());
}

// The project store takes the id "../x", so the refusal has to come from ingesting, where the id
// becomes part of a file name.
TEST_F(TranscriptDocuments, AssetIdThatCannotNameAFileIsRefused) {
    const fs::path copy = home.root() / "media" / "copy.mp4";
    fs::copy_file(clip, copy);
    MUST(store::add_imported_assets(project_id, revision(), {testing::spoken_clip_asset("../x", copy)}, false));
    auto outcome = ingest_transcript(project_id, "../x", whisper_fixture());
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message(), "素材 ID 无效");
    // rfind with position 0 can match at the very start alone, so 0 means that the name begins
    // with "transcript".
    for (const auto& entry : fs::directory_iterator(folder()))
        EXPECT_NE(entry.path().filename().string().rfind("transcript", 0), 0u) << entry.path();
    // From the project folder, "../x.json" would lead to this path.
    EXPECT_FALSE(fs::exists(folder().parent_path() / "x.json"));
}

TEST_F(TranscriptDocuments, LoadRefusesAChangedMediaFile) {
    auto missing = load();
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message(), "尚无文稿，请先转录或导入 Whisper JSON");

    const Json transcript = MUST(ingest(whisper_fixture()));
    EXPECT_EQ(MUST(load()), transcript);
    // Without an asset id the project's first asset is used, here the single one.
    EXPECT_EQ(MUST(load_asset_transcript(project_id, std::nullopt)), transcript);

    touch_clip();
    auto touched = load();
    ASSERT_FALSE(touched.ok());
    EXPECT_EQ(touched.error().message(), "素材已改变，请重新转录");

    // Without a stored time only path and size are compared.
    Json timeless = transcript;
    // The clip keeps its moved modification time, so a successful load proves that the time check
    // is skipped when no time is stored.
    json_remove_member(timeless["source"], "mtimeMs");
    MUST(write_json_atomically(transcript_file(), timeless));
    EXPECT_EQ(MUST(load()), timeless);

    // Four more bytes change the size. With no stored time left, the refusal can come from the
    // size alone, and it has its own message.
    write_text(clip, read_text(clip) + "more");
    auto grown = load();
    ASSERT_FALSE(grown.ok());
    EXPECT_EQ(grown.error().message(), "文稿对应的素材已改变，请重新转录");
}

TEST_F(TranscriptDocuments, OlderProjectTranscriptServesTheFirstAssetOnly) {
    const Json transcript = MUST(ingest(whisper_fixture()));
    // The file is moved and not copied, so nothing is left under the asset's own name and loading
    // has to fall back to the project-wide transcript.
    fs::rename(transcript_file(), folder() / "transcript.json");
    EXPECT_EQ(MUST(load()), transcript);

    const fs::path copy = home.root() / "media" / "second.mp4";
    fs::copy_file(clip, copy);
    // The new asset joins the list after the existing one, so it is not the first and must not
    // receive the older transcript.
    MUST(store::add_imported_assets(project_id, revision(), {testing::spoken_clip_asset("second", copy)}, false));
    auto second = load_asset_transcript(project_id, "second");
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().message(), "尚无文稿，请先转录或导入 Whisper JSON");
}

TEST_F(TranscriptDocuments, SearchIgnoresCase) {
    const Json transcript = MUST(ingest(whisper_fixture()));
    const Json found = MUST(read_transcript_utterances(project_id, std::nullopt, "HELLO"));
    EXPECT_EQ(found["transcriptId"], transcript["id"]);
    ASSERT_EQ(found["utterances"].size(), 1u);
    EXPECT_EQ(found["utterances"][0], transcript["utterances"][0]);
    EXPECT_EQ(MUST(read_transcript_utterances(project_id, asset_id, "part"))["utterances"][0]["id"], "u3");
    // An empty query returns all utterances, while a query without a match gives an empty array
    // and not an error.
    EXPECT_EQ(MUST(read_transcript_utterances(project_id, asset_id, ""))["utterances"], transcript["utterances"]);
    EXPECT_EQ(MUST(read_transcript_utterances(project_id, asset_id, "nothing"))["utterances"], Json::array());
}

TEST(TranscriptLookup, UtteranceIdsCompareAsJsonValues) {
    const Json items = Json::array({Json{{"id", "u1"}}, Json{{"id", 3u}}, Json{{"text", "no id"}}});
    // The list points into `items`, which must stay alive and unchanged while the pointers are
    // used. The lookup hands back one of these pointers, so the checks compare addresses.
    const std::vector<const Json*> list{&items[0], &items[1], &items[2]};
    EXPECT_EQ(MUST(find_utterance_by_id(list, "u1")), &items[0]);
    EXPECT_EQ(MUST(find_utterance_by_id(list, 3u)), &items[1]);
    // An item without an id compares as null, so searching for null finds it.
    EXPECT_EQ(MUST(find_utterance_by_id(list, nullptr)), &items[2]);
    // The kinds of number are kept apart: 3.0 does not match the stored unsigned 3.
    auto fractional = find_utterance_by_id(list, 3.0);
    ASSERT_FALSE(fractional.ok());
    EXPECT_EQ(fractional.error().message(), "文稿 ID 不存在");
}

}  // namespace
}  // namespace vantrel::content
