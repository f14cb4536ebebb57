/*
 * Holds both ends of a pipe between two processes. In the helper, run_recognizer_program runs the
 * recognition and writes its stages, progress and outcome as JSON lines. In the caller,
 * recognize_speech starts that helper, reads the lines, saves progress to the job and returns the
 * outcome. If the output ends without one, the last stage announced picks the error message. The
 * stage names, message keys and argument order must therefore match on both sides.
 */
#include "content/speech_recognizer_program.h"

#include <cstdio>
#include <string_view>
#include <tuple>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/read_until.hpp>

#include "base/executable_path.h"
#include "base/json_fields.h"
#include "base/process.h"
#include "content/sensevoice_models.h"
#include "content/sherpa_binding.h"
#include "content/speech_recognition.h"
#include "media/local_jobs.h"
#include "media/media_process_job.h"
#include "media/running_jobs.h"

namespace vantrel::content {

namespace fs = std::filesystem;

namespace {

// Keeps a finished recognition just short of complete: 1 of 4 stretches gives 0.2475 and 4 of 4
// gives 0.99.
constexpr double kRecognitionProgressShare = 0.99;

// These words travel over the pipe and failure_of_stage compares against them, so rename them in
// both places.
const char* stage_name(RecognitionStage stage) {
    switch (stage) {
        case RecognitionStage::reading_audio: return "audio";
        case RecognitionStage::loading_detector: return "detector";
        case RecognitionStage::loading_recognizer: return "recognizer";
        case RecognitionStage::recognizing: return "recognizing";
    }
    return "";
}

// What it means when the helper dies in a stage without answering.
std::string failure_of_stage(std::string_view stage) {
    // The texts equal the errors recognize_with_engine returns for the same steps, so a crash and
    // a reported failure read alike. The last one also covers a helper that died before announcing
    // a stage.
    if (stage == "audio") return "无法读取音频";
    if (stage == "detector") return "无法加载语音检测模型";
    if (stage == "recognizer") return "无法加载 SenseVoice 识别模型";
    return "识别失败";
}

// The flush is essential: output to a pipe is buffered, and an abort would lose a waiting stage
// line, so the caller would blame an earlier step. JSON escapes line breaks inside strings, so a
// message stays on one line.
void write_line(const Json& message) {
    const std::string line = to_compact_json(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// One line of the helper's output; nullopt at the end of its output.
Task<Result<std::optional<std::string>>> read_line(Pipe& pipe, std::string& buffer) {
    // A read may bring in more than one line. The size covers only the first, with its newline,
    // and the rest stays in the buffer, so the caller must pass the same buffer each time.
    auto [error, size] =
        co_await asio::async_read_until(pipe, asio::dynamic_buffer(buffer), '\n', asio::as_tuple(asio::use_awaitable));
    // A last line cut off before its newline is dropped and counts as the end of output, as when
    // the helper dies while writing.
    if (error && size == 0) {
        if (error == asio::error::eof) co_return std::optional<std::string>();
        co_return Error(error.message());
    }
    std::string line = buffer.substr(0, size);
    buffer.erase(0, size);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    co_return std::optional<std::string>(std::move(line));
}

// Runs before the helper is started, so missing models or a job without an id fail without
// creating a process.
Result<RecognitionFiles> files_for_job(const fs::path& wav, const Json& job) {
    const SenseVoiceModelPaths paths = resolve_sensevoice_model_paths();
    if (!sensevoice_models_present(paths)) return Error("识别模型不完整，请重新转录以下载模型");
    const std::string_view job_id = TRY(require_string_field(job, "id"));
    return RecognitionFiles{wav, paths.model, paths.tokens, paths.vad, media::job_cancel_marker_path(job_id)};
}

}  // namespace

int run_recognizer_program(const std::vector<std::string>& args, SpeechEngine& engine) {
    if (args.size() != 5) {
        std::fputs("usage: vantrel-recognizer WAV MODEL TOKENS VAD CANCEL-MARKER\n", stderr);
        return 2;
    }
    // The order must match the argument list built in recognize_speech; all five are plain paths,
    // so a swap would still compile.
    const RecognitionFiles files{args[0], args[1], args[2], args[3], args[4]};
    RecognitionEvents events;
    events.stage = [](RecognitionStage stage) { write_line(Json{{"stage", stage_name(stage)}}); };
    events.progress = [](std::size_t done, std::size_t total) -> Result<void> {
        write_line(Json{{"done", done}, {"of", total}});
        return {};
    };
    // Success and failure both become one final line, and the exit status stays 0 because the
    // caller reads the outcome from that line.
    Result<Json> result = recognize_with_engine(engine, files, events);
    if (result.ok()) write_line(Json{{"result", std::move(result).value()}});
    else write_line(Json{{"error", result.error().message()}});
    return 0;
}

// The library is loaded before the arguments are counted, so a load failure is reported as an
// error line, with no stage before it, even when the arguments are wrong.
int run_recognizer_program(const std::vector<std::string>& args) {
    Result<std::unique_ptr<SpeechEngine>> engine = load_sherpa_speech_engine();
    if (!engine.ok()) {
        write_line(Json{{"error", engine.error().message()}});
        return 0;
    }
    return run_recognizer_program(args, **engine);
}

// If the executable's directory is unknown, the bare program name is returned.
fs::path recognizer_program_path() {
    const std::optional<fs::path> directory = executable_directory();
    return directory ? *directory / kRecognizerProgramName : fs::path(kRecognizerProgramName);
}

// Both parameters are taken by value so that they live in the coroutine across its suspensions;
// progress is written to this copy of the job.
Task<Result<Json>> recognize_speech(fs::path wav, Json job) {
    const RecognitionFiles files = CO_TRY(files_for_job(wav, job));
    const std::string job_id(CO_TRY(require_string_field(job, "id")));
    ProcessSpec spec{.program = recognizer_program_path(),
                     .args = {files.wav.string(), files.model.string(), files.tokens.string(), files.vad.string(),
                              files.cancel_marker.string()},
                     .die_with_parent = true};
    const auto executor = co_await asio::this_coro::executor;
    ChildProcess child = CO_TRY(ChildProcess::spawn(executor, spec));
    {
        // The scope releases the guard before the coroutine waits for output, so it is not held
        // for the whole recognition.
        auto guard = media::lock_local_jobs();
        if (const auto pid = child.pid()) media::record_job_pid(guard, job_id, *pid);
    }
    // Declared after the child, so the entry goes before the child is killed.
    const media::RunningJobEntry registered(job_id);
    // The library's own log goes nowhere; it must not fill the pipe.
    media::PipeDrainTask errors = media::spawn_pipe_drain_task(child.take_stderr());

    // Lives outside the loop because it carries the start of the next line from one read to the
    // next.
    std::string buffer;
    std::string stage;
    std::optional<Result<Json>> answer;
    while (!answer) {
        auto read = co_await read_line(child.stdout_pipe(), buffer);
        const std::optional<std::string> line = CO_TRY(std::move(read));
        if (!line) break;
        Result<Json> message = parse_json(*line);
        // Anything that is not a JSON object is skipped, so stray text on standard output does not
        // end the job.
        if (!message.ok() || !message->is_object()) continue;
        if (const std::string* name = json_string_member(*message, "stage")) {
            stage = *name;
        } else if (const auto done = message->find("done"), total = message->find("of");
                   done != message->end() && total != message->end() && done->is_number() && total->is_number()) {
            // A total of zero would divide by zero, so progress then keeps its old value. The job
            // is saved either way, and a failed save ends the recognition.
            if (total->get<double>() > 0)
                job["progress"] = done->get<double>() / total->get<double>() * kRecognitionProgressShare;
            CO_TRY(media::save_job_and_notify(job));
        } else if (const auto result = message->find("result"); result != message->end()) {
            answer = Result<Json>(*result);
        } else if (const std::string* error = json_string_member(*message, "error")) {
            answer = Result<Json>(Error(*error));
        }
    }
    auto waited = co_await child.wait();
    // Only a failure of the wait itself is passed on; the helper's exit status is not looked at.
    CO_TRY(std::move(waited));
    (void)co_await errors.text();
    // A received answer counts even if the helper crashed afterwards, for example while shutting
    // down.
    if (answer) co_return std::move(*answer);
    co_return Error(failure_of_stage(stage));
}

}  // namespace vantrel::content
