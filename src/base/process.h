#pragma once
// The one way this program starts other programs: posix_spawn without a
// shell, standard input from the null device unless a pipe is asked for,
// standard output and error on pipes, no descriptor of ours leaking into the
// child, an asynchronous wait on a pidfd, and kill-and-reap when the owner
// drops the child. There is no SIGCHLD handler: each child is reaped by its
// own owner, so nobody steals another's exit status.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <sys/types.h>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>

#include "base/result.h"
#include "base/runtime.h"

namespace vantrel {

struct ExitStatus {
    int code = 0;    // the exit code when `signal` is 0
    int signal = 0;  // the signal that ended the child, else 0
    bool success() const noexcept { return signal == 0 && code == 0; }
};

enum class StreamMode { null, pipe, inherit };

struct ProcessSpec {
    // A path; a name without "/" is looked up in this process's PATH.
    std::filesystem::path program;
    // argv[1] onwards; argv[0] is `program`.
    std::vector<std::string> args;
    // Unset: this process's working directory.
    std::optional<std::filesystem::path> working_directory;
    // Applied over this process's environment: a value sets the variable,
    // nullopt removes it.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    StreamMode stdin_mode = StreamMode::null;
    StreamMode stdout_mode = StreamMode::pipe;
    StreamMode stderr_mode = StreamMode::pipe;
    // The child leads a new process group whose id is its pid, so that one
    // signal reaches whatever it starts in turn.
    bool new_process_group = false;
    // The kernel kills the child (SIGKILL) when this program dies, even by
    // SIGKILL: it starts through the lifeline program beside this one
    // (kLifelineProgramName), which sets PR_SET_PDEATHSIG and then becomes
    // the program. The signal follows the spawning thread, so such children
    // are started only from threads that live as long as the process (the
    // runtime's). Without the lifeline program the child starts directly.
    bool die_with_parent = false;
};

inline constexpr const char* kLifelineProgramName = "vantrel-lifeline";

using Pipe = asio::posix::stream_descriptor;

class ChildProcess {
public:
    // Starts the child with its pipes bound to `executor`. Fails with the
    // system's error text (no such file, no permission, not a program).
    static Result<ChildProcess> spawn(const asio::any_io_executor& executor, const ProcessSpec& spec);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    // A child not yet reaped is killed with SIGKILL and reaped here.
    ~ChildProcess();

    // The process id until the child has been reaped.
    std::optional<pid_t> pid() const noexcept;
    const std::optional<ExitStatus>& exit_status() const noexcept { return status_; }

    // The parent's ends of the piped streams (closed when not piped). The
    // take_ forms move a pipe out, for a task that reads it on its own.
    Pipe& stdin_pipe() noexcept { return stdin_; }
    Pipe& stdout_pipe() noexcept { return stdout_; }
    Pipe& stderr_pipe() noexcept { return stderr_; }
    Pipe take_stdout() { return std::move(stdout_); }
    Pipe take_stderr() { return std::move(stderr_); }

    // Sends `signal` while the child is not reaped; after that, nothing.
    Result<void> send_signal(int signal);
    Result<void> terminate();  // SIGTERM
    Result<void> kill();       // SIGKILL
    // Sends `signal` to the process group the child leads (see
    // ProcessSpec::new_process_group) while the child is not reaped; fails
    // when the child does not lead its group.
    Result<void> signal_group(int signal);

    // Waits for the child to exit without blocking a thread, then reaps it.
    // After the first success, returns the same status at once.
    Task<Result<ExitStatus>> wait();
    // Reaps the child when it has exited; nullopt while it runs.
    Result<std::optional<ExitStatus>> try_wait();

private:
    ChildProcess(pid_t pid, Pipe pidfd, Pipe stdin_pipe, Pipe stdout_pipe, Pipe stderr_pipe);
    Result<ExitStatus> reap(int options);

    pid_t pid_ = -1;
    std::optional<ExitStatus> status_;
    Pipe pidfd_;
    Pipe stdin_;
    Pipe stdout_;
    Pipe stderr_;
};

// Which bytes a CappedBuffer holds once more than its limit arrived.
enum class Keep { first, last };

// Keeps the first or the last `limit` bytes of what is appended, and counts
// every byte appended.
template <Keep keep>
class CappedBuffer {
public:
    explicit CappedBuffer(std::size_t limit) : limit_(limit) {}
    void append(std::string_view bytes);
    const std::string& bytes() const& noexcept { return bytes_; }
    std::string take() && { return std::move(bytes_); }
    std::uint64_t total() const noexcept { return total_; }

private:
    std::size_t limit_;
    std::string bytes_;
    std::uint64_t total_ = 0;
};

using HeadBuffer = CappedBuffer<Keep::first>;
using TailBuffer = CappedBuffer<Keep::last>;
extern template class CappedBuffer<Keep::first>;
extern template class CappedBuffer<Keep::last>;

inline constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

// Reads `pipe` to its end in pieces of up to 4096 bytes. Fails with the
// system's error text of a failed read.
template <Keep keep>
Task<Result<void>> drain_pipe(Pipe& pipe, CappedBuffer<keep>& into);

struct CaptureLimits {
    // Standard output keeps its first `stdout_keep` bytes, standard error its
    // last `stderr_keep`; both are read to their end whatever they hold, so
    // the child never blocks on a full pipe.
    std::size_t stdout_keep = kUnlimited;
    std::size_t stderr_keep = kUnlimited;
};

struct CapturedOutput {
    ExitStatus status;
    std::string stdout_bytes;
    std::uint64_t stdout_total = 0;  // bytes written, also those not kept
    std::string stderr_bytes;
    std::uint64_t stderr_total = 0;
};

// Runs the child to its end, reading both streams at once (the ProcessSpec's
// stdout and stderr modes are forced to pipes). Cancelling the awaiting task
// kills and reaps the child.
Task<Result<CapturedOutput>> run_process(ProcessSpec spec, CaptureLimits limits = {});

// The last step before the process exits: every child not yet reaped is
// killed and waited for until it has died (its owner may still collect its
// status), and no child starts after this.
void stop_all_children();

// Signal 0 can be sent to `pid`: it exists and this process may signal it.
bool process_exists(pid_t pid) noexcept;
// kill(2) on a process this program does not own as a child.
Result<void> signal_process(pid_t pid, int signal);

}  // namespace vantrel
