/*
 * Turns an asset's audio into a transcript in the background and records the outcome on the job. A
 * coroutine runs the steps in sequence, and the first one that fails ends it with its error. The
 * job's JSON is passed by reference through the steps, which update its message as they go. The
 * work folder is held by the caller of the steps, so its removal comes before the job is reported
 * as finished.
 */
#include "content/transcription_job.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include <boost/asio/detached.hpp>

#include "base/json_fields.h"
#include "content/model_download.h"
#include "content/sensevoice_models.h"
#include "content/speech_recognizer_program.h"
#include "content/transcript_document.h"
#include "media/local_jobs.h"
#include "media/media_process_job.h"
#include "store/project_lookup.h"

namespace vantrel::content {

namespace fs = std::filesystem;

namespace {

// Removes the work folder with its content however the job ends.
struct WorkFolder {
    explicit WorkFolder(fs::path folder) : path(std::move(folder)) {}
    // A copy would delete the folder a second time, perhaps while the other one still needs it.
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    fs::path path;
    ~WorkFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

Result<void> create_work_folder(const fs::path& path) {
    // Unlike fs::create_directory, mkdir reports an existing folder as an error, so two runs
    // cannot share one.
    if (::mkdir(path.c_str(), 0777) != 0) return Error::from_errno(errno);
    return {};
}

Task<Result<void>> ensure_speech_models(Json& job) {
    const SenseVoiceModelPaths paths = resolve_sensevoice_model_paths();
    if (sensevoice_models_present(paths)) co_return ok();
    // Configured paths never lead to prepare_speech_models: if the models are not present there,
    // the job fails instead.
    if (paths.configured) co_return Error("设置中的 SenseVoice 模型路径无效，请检查模型文件");
    co_return co_await prepare_speech_models(paths, job);
}

Task<Result<void>> transcription_steps(const std::string& project_id, const std::string& asset_id, Json& job,
                                       const Json& asset, std::optional<WorkFolder>& work) {
    const std::string job_id(CO_TRY(require_string_field(job, "id")));
    const fs::path project_folder = CO_TRY(store::find_project_directory(project_id));
    const fs::path folder = project_folder / ("transcribe-" + job_id);
    CO_TRY(create_work_folder(folder));
    // Ownership starts only once mkdir has succeeded; emplacing earlier would delete a folder of
    // that name that this job did not create.
    work.emplace(folder);

    job["message"] = "提取音轨";
    CO_TRY(media::save_job_and_notify(job));
    const std::string source(CO_TRY(require_string_field(asset, "path")));
    const double duration = CO_TRY(get_number_field(asset, "duration"));
    const fs::path wav = folder / "audio.wav";
    std::vector<std::string> args{"-v", "error", "-i", source, "-vn", "-ar", "16000", "-ac", "1",
                                  "-c:a", "pcm_s16le", "-progress", "pipe:1", "-y", wav.string()};
    auto extracted = co_await media::run_media_process_job(std::move(args), "ffmpeg", job, duration);
    CO_TRY(std::move(extracted));

    auto prepared = co_await ensure_speech_models(job);
    CO_TRY(std::move(prepared));

    job["message"] = "正在本地识别语音";
    job["progress"] = 0u;
    CO_TRY(media::save_job_and_notify(job));
    auto recognised = co_await recognize_speech(wav, job);
    const Json result = CO_TRY(std::move(recognised));
    CO_TRY(ingest_transcript(project_id, asset_id, result));
    co_return ok();
}

}  // namespace

Task<void> run_transcription_job(std::string project_id, std::string asset_id, Json job, Json asset) {
    Result<void> outcome;
    {
        // This scope ends before finish_local_job, so the folder's removal has already run when
        // the job is marked as ended.
        std::optional<WorkFolder> work;
        outcome = co_await transcription_steps(project_id, asset_id, job, asset, work);
    }
    media::finish_local_job(job, outcome);
}

void spawn_transcription_job(std::string project_id, std::string asset_id, Json job, Json asset) {
    // The arguments are moved into the coroutine's own parameters, so they outlive this call.
    asio::co_spawn(new_runtime_strand(),
                   run_transcription_job(std::move(project_id), std::move(asset_id), std::move(job), std::move(asset)),
                   asio::detached);
}

}  // namespace vantrel::content
