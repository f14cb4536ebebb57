// The recognition steps over an engine: detector windows, segment and word
// times, dropped texts, and every failure in its order.

#include "content/speech_recognition.h"

#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/temp_home.h"

namespace vantrel::content {
namespace {

using Stretches = std::vector<SpeechStretch>;

// A detector that ignores the audio: it notes the size of each window it is fed and hands out the
// stretches a test has put in its queue.
struct CountingDetector final : VoiceDetector {
    std::vector<std::size_t> fed;
    bool flushed = false;
    Stretches queue;
    // Makes pop_front() give nothing while empty() still reports a waiting stretch.
    bool broken = false;
    void accept_waveform(std::span<const float> samples) override { fed.push_back(samples.size()); }
    void flush() override { flushed = true; }
    bool empty() override { return queue.empty(); }
    std::optional<SpeechStretch> pop_front() override {
        if (broken) return std::nullopt;
        // Needs a stretch in the queue, since front() of an empty vector is undefined. Callers ask
        // empty() first.
        SpeechStretch front = queue.front();
        queue.erase(queue.begin());
        return front;
    }
};

TEST(SpeechDetection, FeedsOnlyWholeWindowsThenFlushes) {
    // Of 1000 samples one window of 512 is fed and the other 488 are left out. 1536 samples fill
    // exactly three windows, and 511 fill none, but the flush still follows.
    for (const auto& [samples, windows] : std::vector<std::pair<std::size_t, std::size_t>>{{1000, 1}, {1536, 3}, {511, 0}}) {
        CountingDetector detector;
        const std::vector<float> audio(samples);
        ASSERT_TRUE(detect_speech_stretches(detector, audio).ok());
        EXPECT_EQ(detector.fed, std::vector<std::size_t>(windows, 512)) << samples;
        EXPECT_TRUE(detector.flushed);
    }
}

TEST(SpeechDetection, QueueThatCannotHandOutFails) {
    CountingDetector detector;
    // One waiting stretch, even without samples, makes empty() false, so the detector is asked for
    // something it then cannot give.
    detector.queue.push_back({0, {}});
    detector.broken = true;
    const auto result = detect_speech_stretches(detector, std::vector<float>(512));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "语音分段无效");
}

TEST(TranscriptSegment, TimesAndWordsFromTheResult) {
    // The numbers are the stretch's first sample and its length. At 16000 samples a second, 48000
    // gives a start of 3.0 s, and 32000 more give an end of 5.0 s.
    const auto segment = transcript_segment_of(48000, 32000,
                                               R"({"text":" hello world ","tokens":["hel","lo"],"timestamps":[0.25,0.5]})");
    ASSERT_TRUE(segment.ok());
    ASSERT_TRUE(segment->has_value());
    const Json& value = **segment;
    EXPECT_EQ(value["start"].get<double>(), 3.0);
    EXPECT_EQ(value["end"].get<double>(), 5.0);
    EXPECT_EQ(value["text"], "hello world");
    ASSERT_EQ(value["words"].size(), 2u);
    // Token times count from the start of the segment: 3.0 + 0.25 = 3.25. A word ends where the
    // next one starts, at 3.5, and the last word ends with the segment at 5.0.
    EXPECT_EQ(value["words"][0], (Json{{"start", 3.25}, {"end", 3.5}, {"word", "hel"}}));
    EXPECT_EQ(value["words"][1], (Json{{"start", 3.5}, {"end", 5.0}, {"word", "lo"}}));
    // Reading the value as a double would also accept a stored integer 3, so the JSON type is
    // checked separately.
    EXPECT_TRUE(value["start"].is_number_float());
}

TEST(TranscriptSegment, WordsNeedOneTimePerToken) {
    // Two times for three tokens, no times at all, and empty lists. The segment is kept in each
    // case, with an empty list of words.
    for (const char* result : {R"({"text":"a b c","tokens":["a","b","c"],"timestamps":[0.1,0.2]})",
                               R"({"text":"a","tokens":["a"]})", R"({"text":"a","tokens":[],"timestamps":[]})"}) {
        const auto segment = transcript_segment_of(0, 16000, result);
        ASSERT_TRUE(segment.ok() && segment->has_value()) << result;
        EXPECT_EQ((**segment)["words"], Json::array()) << result;
    }
}

TEST(TranscriptSegment, WordTimesStayInsideTheSegment) {
    // Two tokens in the stretch from 1 s to 2 s: every word starts no later
    // than it ends, inside the stretch, whatever times the library gives.
    struct Case {
        const char* timestamps;
        double first_start, first_end, second_start, second_end;
    };
    // Each time is added to 1.0 and held between 1.0 and 2.0, and a word's end is the next word's
    // start unless that lies before its own. For 0.5 and 0.25 the starts are 1.5 and 1.25, so the
    // first word ends at 1.5. A value that is not a number counts as 0.
    const Case cases[] = {
        {"[-0.5,0.75]", 1.0, 1.75, 1.75, 2.0},   // negative: from the stretch's start
        {"[0.25,1.5]", 1.25, 2.0, 2.0, 2.0},     // the last token past the end
        {"[1.5,2.5]", 2.0, 2.0, 2.0, 2.0},       // every token past the end
        {"[1.0,1.0]", 2.0, 2.0, 2.0, 2.0},       // exactly at the end
        {"[1e300,0.1]", 2.0, 2.0, 1.1, 2.0},     // far past, then back inside
        {"[0.5,0.25]", 1.5, 1.5, 1.25, 2.0},     // times running backwards
        {"[null,\"x\"]", 1.0, 1.0, 1.0, 2.0},  // not numbers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timestamps);
        // The times are pasted in as JSON text, which lets a case hold null or a string.
        const std::string result = std::string(R"({"text":"x","tokens":["a","b"],"timestamps":)") + c.timestamps + "}";
        const auto segment = transcript_segment_of(16000, 16000, result);
        ASSERT_TRUE(segment.ok() && segment->has_value());
        const Json& words = (**segment)["words"];
        ASSERT_EQ(words.size(), 2u);
        EXPECT_DOUBLE_EQ(words[0]["start"].get<double>(), c.first_start);
        EXPECT_DOUBLE_EQ(words[0]["end"].get<double>(), c.first_end);
        EXPECT_DOUBLE_EQ(words[1]["start"].get<double>(), c.second_start);
        EXPECT_DOUBLE_EQ(words[1]["end"].get<double>(), c.second_end);
        // The rule itself is checked apart from the table, so a wrong figure in a row cannot hide
        // a broken order.
        for (const Json& word : words) {
            EXPECT_LE(1.0, word["start"].get<double>());
            EXPECT_LE(word["start"].get<double>(), word["end"].get<double>());
            EXPECT_LE(word["end"].get<double>(), 2.0);
        }
    }
}

TEST(TranscriptSegment, BlankTextIsDroppedAndGarbageFails) {
    const auto blank = transcript_segment_of(0, 100, R"({"text":"   "})");
    // Blank text is a success without a segment, not an error, so the caller can drop it and go on
    // with the next stretch.
    ASSERT_TRUE(blank.ok());
    EXPECT_FALSE(blank->has_value());
    const auto garbage = transcript_segment_of(0, 100, "not json");
    ASSERT_FALSE(garbage.ok());
    EXPECT_EQ(garbage.error().message(), "识别失败");
}

// An engine whose every part can be made to fail.
struct ScriptedEngine final : SpeechEngine {
    // By default the audio is two whole windows at the accepted rate, so a test changes only the
    // part it wants to fail.
    std::optional<WaveAudio> wave = WaveAudio{std::vector<float>(1024), 16000};
    bool detector_loads = true;
    bool recognizer_loads = true;
    Stretches stretches;
    std::vector<std::optional<std::string>> results;

    std::optional<WaveAudio> read_wave(const std::filesystem::path&) override { return wave; }
    std::unique_ptr<VoiceDetector> create_detector(const std::filesystem::path&) override {
        // A null pointer is how an engine reports that a model did not load.
        if (!detector_loads) return nullptr;
        auto detector = std::make_unique<CountingDetector>();
        // The detector gets a copy, so emptying its queue leaves the engine's list as it was.
        detector->queue = stretches;
        return detector;
    }
    std::unique_ptr<SpeechRecognizer> create_recognizer(const std::filesystem::path&,
                                                        const std::filesystem::path&) override {
        if (!recognizer_loads) return nullptr;
        struct Fixed final : SpeechRecognizer {
            std::vector<std::optional<std::string>> results;
            std::size_t next = 0;
            // Results are handed out in the order of the calls. More stretches than results makes
            // at() throw instead of reading past the end.
            std::optional<std::string> recognize(std::span<const float>) override { return results.at(next++); }
        };
        auto recognizer = std::make_unique<Fixed>();
        recognizer->results = results;
        return recognizer;
    }
};

struct RecognitionRun {
    // Starts as an error, so a run that never sets it cannot pass for a success.
    Result<Json> result = Error("not run");
    std::vector<std::pair<std::size_t, std::size_t>> progress;
};

// The default marker does not exist, so the run is not cancelled. The other file names can be made
// up because ScriptedEngine ignores the paths it is given.
RecognitionRun run(ScriptedEngine& engine, const std::filesystem::path& marker = "/nonexistent/marker") {
    RecognitionRun run;
    RecognitionEvents events;
    events.stage = [](RecognitionStage) {};
    // Notes each report and returns success, which lets the recognition continue. It refers to the
    // local run, so it must not be called after this function returns.
    events.progress = [&](std::size_t done, std::size_t total) -> Result<void> {
        run.progress.emplace_back(done, total);
        return {};
    };
    run.result = recognize_with_engine(engine, RecognitionFiles{"a.wav", "m", "t", "v", marker}, events);
    return run;
}

TEST(RecognizeWithEngine, SegmentsInDetectorOrderWithBlankOnesCountedButDropped) {
    ScriptedEngine engine;
    // The stretches start at 0, 1 and 2 s. The third has 16000 samples, so its segment ends at 3.0
    // s.
    engine.stretches = {{0, std::vector<float>(8000)}, {16000, std::vector<float>(8000)}, {32000, std::vector<float>(16000)}};
    engine.results = {R"({"text":"one"})", R"({"text":" "})", R"({"text":"three"})"};
    const RecognitionRun outcome = run(engine);
    ASSERT_TRUE(outcome.result.ok()) << outcome.result.error().message();
    const Json& result = *outcome.result;
    EXPECT_EQ(result["model"], "sensevoice-small-int8");
    EXPECT_EQ(result["language"], "auto");
    ASSERT_EQ(result["segments"].size(), 2u);
    EXPECT_EQ(result["segments"][1]["text"], "three");
    EXPECT_EQ(result["segments"][1]["end"].get<double>(), 3.0);
    // The blank second stretch gives no segment but still counts as done, so the progress reaches
    // 3 of 3.
    EXPECT_EQ(outcome.progress, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 3}, {2, 3}, {3, 3}}));
}

TEST(RecognizeWithEngine, FailuresInTheirOrder) {
    struct Case {
        const char* name;
        std::function<void(ScriptedEngine&)> setup;
        const char* message;
    };
    const std::vector<Case> cases{
        {"unreadable audio", [](ScriptedEngine& e) { e.wave.reset(); }, "无法读取音频"},
        {"wrong rate", [](ScriptedEngine& e) { e.wave->sample_rate = 8000; }, "音频采样率需为 16000Hz"},
        {"no detector", [](ScriptedEngine& e) { e.detector_loads = false; }, "无法加载语音检测模型"},
        {"no speech", [](ScriptedEngine& e) { e.stretches.clear(); }, "未检测到语音"},
        {"no recognizer", [](ScriptedEngine& e) { e.recognizer_loads = false; }, "无法加载 SenseVoice 识别模型"},
        {"no result", [](ScriptedEngine& e) { e.results = {std::nullopt}; }, "识别失败"},
        {"only blanks", [](ScriptedEngine& e) { e.results = {R"({"text":""})"}; }, "未识别到语音内容"},
    };
    for (const Case& c : cases) {
        ScriptedEngine engine;
        // These settings alone would succeed, so the message comes from the one thing a case
        // changes.
        engine.stretches = {{0, std::vector<float>(100)}};
        engine.results = {R"({"text":"fine"})"};
        // Runs after the working settings are in place, because some cases clear or replace them.
        c.setup(engine);
        const RecognitionRun outcome = run(engine);
        ASSERT_FALSE(outcome.result.ok()) << c.name;
        EXPECT_EQ(outcome.result.error().message(), c.message) << c.name;
    }
}

TEST(RecognizeWithEngine, CancelMarkerStopsBeforeTheNextStretchAndIsDeleted) {
    testing::TempDir dir;
    const auto marker = dir.path() / "job.cancel";
    // The marker is there before the run begins, so even the first stretch must not be recognised.
    std::ofstream(marker).put('\n');
    ScriptedEngine engine;
    engine.stretches = {{0, std::vector<float>(100)}};
    engine.results = {R"({"text":"fine"})"};
    const RecognitionRun outcome = run(engine, marker);
    ASSERT_FALSE(outcome.result.ok());
    EXPECT_EQ(outcome.result.error().message(), "任务已取消");
    EXPECT_FALSE(std::filesystem::exists(marker));
    // The marker is looked at before a stretch is counted, so there is no progress report at all.
    EXPECT_TRUE(outcome.progress.empty());
}

}  // namespace
}  // namespace vantrel::content
