#pragma once
// Recognition in a helper process of its own. A corrupt model makes the
// speech library abort the whole process; running it in "vantrel-recognizer"
// turns that into the job's error and leaves the caller running.
//
// The helper is started with the WAV path, the model, tokens and detector
// paths and the job's cancel marker. It writes one compact JSON object per
// line on standard output: {"stage": name} before each step that may crash,
// {"done": k, "of": n} after each speech stretch, and finally {"result": …}
// or {"error": message}.

#include <filesystem>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"
#include "content/speech_engine.h"

namespace vantrel::content {

inline constexpr const char* kRecognizerProgramName = "vantrel-recognizer";

// The helper's side: the arguments after the program name. Returns the exit
// status (0 also for a reported error; 2 for wrong arguments).
int run_recognizer_program(const std::vector<std::string>& args, SpeechEngine& engine);
// The same with the real library.
int run_recognizer_program(const std::vector<std::string>& args);

// The helper beside the running executable.
std::filesystem::path recognizer_program_path();

// The caller's side of the recognition step of a transcription job: checks
// the models, runs the helper, saves k / n × 0.99 as the copy's progress
// after each stretch, and returns the recognition result. A helper that
// dies without an answer fails with the message of the step it was in.
Task<Result<Json>> recognize_speech(std::filesystem::path wav, Json job);

}  // namespace vantrel::content
