#pragma once
// Running the long child process of a local job: FFmpeg's progress lines
// become the record's `progress`, the job's cancel marker (which any process
// may write) stops the child, and the tail of standard error explains a
// failure. Run it on a strand (spawn_task gives each task one).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/process.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::media {

// A task that reads a pipe to its end, keeping the last 64 KiB.
class PipeDrainTask {
public:
    struct State;
    explicit PipeDrainTask(std::shared_ptr<State> state) : state_(std::move(state)) {}
    // The kept bytes as UTF-8 with invalid sequences replaced; empty when the
    // read failed. Awaits the end of the pipe; call it once.
    Task<std::string> text();
    // Stops reading (the pipe may be held open by the child's children).
    void abort();

private:
    std::shared_ptr<State> state_;
};

// Starts draining on the pipe's own executor.
PipeDrainTask spawn_pipe_drain_task(Pipe pipe);

// Runs `program` ("ffmpeg", "node", …) with `args` for `job`, saving and
// announcing every "out_time_us=" progress line against `duration` seconds
// (clamped to 0..0.99), and stopping the child within 200 ms of the cancel
// marker: FFmpeg at once with SIGKILL, Node.js with SIGTERM and after 4 s
// SIGKILL. Fails with "任务已取消", with "<program>: " and the last 3000
// characters of standard error, or with the start, read or save error. The
// final status is the caller's (finish_local_job).
Task<Result<void>> run_media_process_job(std::vector<std::string> args, std::string program, Json& job,
                                         double duration);

// The progress an FFmpeg "-progress" line reports, or nullopt for any other
// line: a number from 0 to 0.99, or null when it is not finite.
std::optional<Json> progress_of_line(std::string_view line, double duration);

}  // namespace vantrel::media
