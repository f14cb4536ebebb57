/*
 * Runs a job's child program and reports on it while it works. run_media_process_job starts the
 * child, records its process id, drains standard error in a coroutine of its own and then races
 * follow_progress against watch_cancel_marker. If standard output ends first, the exit status
 * decides the result; if the marker is seen first, stop_child ends the child and the job counts as
 * cancelled. The drain shares its State with the PipeDrainTask, which either collects the text or
 * aborts the reading.
 */
#include "media/media_process_job.h"

#include <charconv>
#include <chrono>
#include <sys/stat.h>
#include <system_error>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/channel.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/system/system_error.hpp>

#include "base/env.h"
#include "base/json_fields.h"
#include "base/unicode.h"
#include "media/helper_programs.h"
#include "media/local_jobs.h"
#include "media/running_jobs.h"

namespace vantrel::media {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct PipeDrainTask::State {
    // `done` takes its executor from `pipe`, so `pipe` must stay declared before it. The capacity
    // of 1 lets the drain leave its text without waiting for a reader.
    explicit State(Pipe source) : pipe(std::move(source)), done(pipe.get_executor(), 1) {}
    Pipe pipe;
    TailBuffer kept{64 * 1024};
    asio::experimental::channel<void(boost::system::error_code, std::string)> done;
    asio::cancellation_signal cancel;
};

namespace {

Task<void> drain(std::shared_ptr<PipeDrainTask::State> state) {
    auto drained = co_await drain_pipe(state->pipe, state->kept);
    std::string text = drained.ok() ? lossy_utf8(state->kept.bytes()) : std::string();
    state->done.try_send(boost::system::error_code(), std::move(text));
}

// The child's PATH leads with FFmpeg's folder, so that a renderer started
// here finds the same FFmpeg.
Result<std::optional<std::string>> child_search_path() {
    const auto ffmpeg = find_executable("ffmpeg");
    if (!ffmpeg) return std::optional<std::string>();
    std::vector<fs::path> entries{ffmpeg->parent_path()};
    for (fs::path& entry : collect_path_list(env_var("PATH").value_or(""))) entries.push_back(std::move(entry));
    return std::optional<std::string>(TRY(join_path_list(entries)));
}

// Saves and announces every progress line until standard output ends.
Task<Result<void>> follow_progress(Pipe& output, Json& job, double duration) {
    std::string buffer;
    for (;;) {
        auto [error, length] =
            co_await asio::async_read_until(output, asio::dynamic_buffer(buffer), '\n', asio::as_tuple(asio::use_awaitable));
        // as_tuple turns a cancelled read into an error code, so cancellation is sorted out before
        // other errors become a result.
        rethrow_cancellation(error);
        if (error && error != asio::error::eof) co_return Error(error.message());
        const bool ended = static_cast<bool>(error);
        if (ended && buffer.empty()) co_return ok();
        // The length counts the newline: with "a=1", a newline and "b" in the buffer it is 4, so
        // the line is "a=1" and "b" stays for the next read. At the end of output the rest is a
        // last line without a newline.
        std::string line = ended ? std::move(buffer) : buffer.substr(0, length - 1);
        if (ended) buffer.clear();
        else buffer.erase(0, length);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!is_valid_utf8(line)) co_return Error("stream did not contain valid UTF-8");
        if (auto progress = progress_of_line(line, duration)) {
            job["progress"] = std::move(*progress);
            // The save works on a copy, so it does not share `job` with this coroutine; awaiting
            // it keeps the saves in line order.
            auto save = [snapshot = job] { return save_job_and_notify(snapshot); };
            auto saved = co_await run_blocking(std::move(save));
            CO_TRY(std::move(saved));
        }
        if (ended) co_return ok();
    }
}

// Returns, first at once and then every 200 ms, as soon as the marker exists.
Task<void> watch_cancel_marker(fs::path marker) {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    for (;;) {
        struct stat info;
        if (::stat(marker.c_str(), &info) == 0) co_return;
        timer.expires_after(200ms);
        co_await timer.async_wait(asio::use_awaitable);
    }
}

// Whether the marker was there.
bool remove_cancel_marker(const fs::path& marker) {
    std::error_code ignored;
    return fs::remove(marker, ignored);
}

// Node.js gets 4 s to end its renderer after SIGTERM; FFmpeg is killed.
Task<Result<void>> stop_child(ChildProcess& child, std::string_view program) {
    using namespace asio::experimental::awaitable_operators;
    if (program == "node") {
        (void)child.terminate();
        // Index 0 means the child ended first; otherwise the time ran out and the kill below
        // follows.
        auto ended = co_await (child.wait() || sleep_for(4s));
        if (ended.index() == 0) co_return ok();
    }
    CO_TRY(child.kill());
    auto waited = co_await child.wait();
    CO_TRY(std::move(waited));
    co_return ok();
}

}  // namespace

Task<std::string> PipeDrainTask::text() {
    // The drain sends a single message, so a second receive would find nothing to take.
    auto [error, text] = co_await state_->done.async_receive(asio::as_tuple(asio::use_awaitable));
    rethrow_cancellation(error);
    co_return error ? std::string() : std::move(text);
}

// A cancellation signal is not thread-safe, so this belongs on the executor that runs the drain.
void PipeDrainTask::abort() { state_->cancel.emit(asio::cancellation_type::terminal); }

PipeDrainTask spawn_pipe_drain_task(Pipe pipe) {
    auto state = std::make_shared<PipeDrainTask::State>(std::move(pipe));
    // The completion handler holds the state so that the signal outlives the slot bound to it, and
    // it drops an exception that ends the drain.
    asio::co_spawn(state->pipe.get_executor(), drain(state),
                   asio::bind_cancellation_slot(state->cancel.slot(), [state](std::exception_ptr) {}));
    return PipeDrainTask(std::move(state));
}

std::optional<Json> progress_of_line(std::string_view line, double duration) {
    constexpr std::string_view kPrefix = "out_time_us=";
    if (line.size() < kPrefix.size() || !line.starts_with(kPrefix)) return std::nullopt;
    std::string_view rest = line.substr(kPrefix.size());
    if (rest.size() > 1 && rest.front() == '+' && rest[1] != '-' && rest[1] != '+') rest.remove_prefix(1);
    double micros = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), micros);
    if (rest.empty() || error != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
    // With a duration of 10, "out_time_us=2500000" gives 0.25. A duration of 0 gives infinity for
    // a positive time, which is cut to 0.99, and NaN for a time of 0.
    double progress = micros / 1'000'000.0 / duration;
    // NaN stays NaN and is stored as null.
    if (progress < 0.0) progress = 0.0;
    else if (progress > 0.99) progress = 0.99;
    return finite_or_null(progress);
}

Task<Result<void>> run_media_process_job(std::vector<std::string> args, std::string program, Json& job,
                                         double duration) {
    using namespace asio::experimental::awaitable_operators;
    const std::string& name = program;
    const fs::path path = CO_TRY(ensure_executable_found(find_executable(name), name));
    ProcessSpec spec{.program = path, .args = std::move(args), .die_with_parent = true};
    if (auto search_path = CO_TRY(child_search_path())) spec.environment.emplace_back("PATH", std::move(*search_path));
    const auto executor = co_await asio::this_coro::executor;
    ChildProcess child = CO_TRY(ChildProcess::spawn(executor, spec));
    const std::string job_id(CO_TRY(require_string_field(job, "id")));
    {
        // The block releases the lock before the next co_await, so it is not held while this
        // coroutine is suspended.
        auto guard = lock_local_jobs();
        const auto pid = child.pid();
        if (!pid) co_return Error("媒体进程没有 PID");
        record_job_pid(guard, job_id, *pid);
    }
    // Declared after the child, so the entry goes before the child is killed.
    const RunningJobEntry registered(job_id);
    // Standard error is read from the start, as a full pipe would block the child and with it the
    // progress lines.
    PipeDrainTask errors = spawn_pipe_drain_task(child.take_stderr());
    const fs::path marker = job_cancel_marker_path(job_id);

    // The first to finish cancels the other. An error from follow_progress also gives index 0 and
    // is returned just below.
    auto watched = co_await (follow_progress(child.stdout_pipe(), job, duration) || watch_cancel_marker(marker));
    if (watched.index() == 0) {
        CO_TRY(std::get<0>(std::move(watched)));
        auto waited = co_await child.wait();
        const ExitStatus status = CO_TRY(std::move(waited));
        const std::string error_text = co_await errors.text();
        // Success is tested before the marker, so a child that finished its work counts as done
        // even if a cancel came late.
        if (status.success()) co_return ok();
        // Stopped at shut-down: the marker came with a SIGTERM, which ended
        // the child before the marker was seen.
        if (remove_cancel_marker(marker)) co_return Error("任务已取消");
        co_return Error(name + ": " + std::string(tail_chars(error_text, 3000)));
    }
    auto stopped = co_await stop_child(child, name);
    CO_TRY(std::move(stopped));
    (void)co_await child.wait();
    // A marker left behind would stop a later run with the same job id at its first check.
    remove_cancel_marker(marker);
    errors.abort();
    co_return Error("任务已取消");
}

}  // namespace vantrel::media
