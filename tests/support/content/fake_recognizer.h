#pragma once
// A stand-in for the recognizer helper: the test binary itself, started
// under the name "vantrel-recognizer" through a link in a folder that the
// test makes the program's own folder. It speaks the helper's real line
// protocol over a fake engine described by the JSON file named in
// VANTREL_FAKE_SPEECH: {"sampleRate", "stretches": [{"start", "count",
// "result"}], "abortIn": stage}. Include this header in one file of a suite.

#include <errno.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/files.h"
#include "base/json.h"
#include "base/json_fields.h"
#include "content/speech_recognizer_program.h"

namespace vantrel::testing {

class FakeSpeechEngine final : public content::SpeechEngine {
public:
    explicit FakeSpeechEngine(Json script) : script_(std::move(script)) {}

    std::optional<content::WaveAudio> read_wave(const std::filesystem::path&) override {
        abort_in("audio");
        content::WaveAudio wave;
        wave.sample_rate = script_.value("sampleRate", 16000);
        wave.samples.resize(16000);
        return wave;
    }

    std::unique_ptr<content::VoiceDetector> create_detector(const std::filesystem::path&) override {
        abort_in("detector");
        return std::make_unique<Detector>(script_["stretches"]);
    }

    std::unique_ptr<content::SpeechRecognizer> create_recognizer(const std::filesystem::path&,
                                                                 const std::filesystem::path&) override {
        abort_in("recognizer");
        return std::make_unique<Recognizer>(script_["stretches"]);
    }

private:
    struct Detector final : content::VoiceDetector {
        explicit Detector(Json stretches) : stretches(std::move(stretches)) {}
        void accept_waveform(std::span<const float>) override {}
        void flush() override {}
        bool empty() override { return next >= stretches.size(); }
        std::optional<content::SpeechStretch> pop_front() override {
            const Json& item = stretches[next++];
            return content::SpeechStretch{item["start"].get<std::int64_t>(),
                                          std::vector<float>(item["count"].get<std::size_t>())};
        }
        Json stretches;
        std::size_t next = 0;
    };
    struct Recognizer final : content::SpeechRecognizer {
        explicit Recognizer(Json stretches) : stretches(std::move(stretches)) {}
        std::optional<std::string> recognize(std::span<const float>) override {
            const Json& result = stretches[next++]["result"];
            if (result.is_null()) return std::nullopt;
            return to_compact_json(result);
        }
        Json stretches;
        std::size_t next = 0;
    };

    void abort_in(const char* stage) {
        if (string_member_equals(script_, "abortIn", stage)) std::abort();
    }

    Json script_;
};

// Runs before main: the binary started as the helper does the helper's work.
inline const bool kActsAsFakeRecognizer = [] {
    if (std::strcmp(program_invocation_short_name, content::kRecognizerProgramName) != 0) return false;
    const std::optional<std::string> script_path = env_var("VANTREL_FAKE_SPEECH");
    Result<Json> script = script_path ? read_json_file(*script_path) : Result<Json>(Error("no script"));
    if (!script.ok()) std::_Exit(3);
    std::vector<std::string> args;
    std::string cmdline = read_file_bytes("/proc/self/cmdline").value_or(std::string());
    for (std::size_t begin = 0; begin < cmdline.size();) {
        const std::size_t end = cmdline.find('\0', begin);
        args.push_back(cmdline.substr(begin, end - begin));
        begin = end == std::string::npos ? cmdline.size() : end + 1;
    }
    if (!args.empty()) args.erase(args.begin());
    FakeSpeechEngine engine(std::move(script).value());
    std::_Exit(content::run_recognizer_program(args, engine));
}();

// A folder holding "vantrel-recognizer" as a link to this test binary.
inline void link_fake_recognizer(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(std::filesystem::read_symlink("/proc/self/exe"),
                                    folder / content::kRecognizerProgramName);
}

}  // namespace vantrel::testing
