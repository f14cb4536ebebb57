#include "base/process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/system/system_error.hpp>

#include "base/executable_path.h"

extern char** environ;

namespace vantrel {
namespace {

// Owns one descriptor of the parent until it is handed over or closed.
class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : fd_(fd) {}
    OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~OwnedFd() { reset(); }
    int get() const noexcept { return fd_; }
    int release() noexcept { return std::exchange(fd_, -1); }
    void reset() noexcept {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// Moves `fd` above the standard descriptors, so that dup2 onto 0, 1 or 2 in
// the child never meets itself and keeps its close-on-exec flag.
Result<OwnedFd> above_standard_fds(OwnedFd fd) {
    if (fd.get() > STDERR_FILENO) return fd;
    const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (moved < 0) return Error::from_errno(errno);
    return OwnedFd(moved);
}

struct PipeEnds {
    OwnedFd read;
    OwnedFd write;
};

Result<PipeEnds> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return Error::from_errno(errno);
    PipeEnds ends{OwnedFd(fds[0]), OwnedFd(fds[1])};
    ends.read = TRY(above_standard_fds(std::move(ends.read)));
    ends.write = TRY(above_standard_fds(std::move(ends.write)));
    return ends;
}

class SpawnActions {
public:
    SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
public:
    explicit SpawnAttributes(bool new_process_group) {
        ::posix_spawnattr_init(&attributes_);
        // Ignored signals survive exec: give the child SIGPIPE's default
        // back, and no blocked signals.
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        ::posix_spawnattr_setsigdefault(&attributes_, &defaults);
        sigset_t empty;
        sigemptyset(&empty);
        ::posix_spawnattr_setsigmask(&attributes_, &empty);
        short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
        if (new_process_group) {
            ::posix_spawnattr_setpgroup(&attributes_, 0);
            flags |= POSIX_SPAWN_SETPGROUP;
        }
        ::posix_spawnattr_setflags(&attributes_, flags);
    }
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
    const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

// The child's end of one standard stream; the parent's end, when piped,
// goes into `parent_end`.
Result<void> plan_stream(SpawnActions& actions, StreamMode mode, int target, bool child_reads,
                         OwnedFd& child_end, OwnedFd& parent_end) {
    switch (mode) {
    case StreamMode::inherit:
        return {};
    case StreamMode::null: {
        const int flags = child_reads ? O_RDONLY : O_WRONLY;
        const int rc = ::posix_spawn_file_actions_addopen(actions.get(), target, "/dev/null", flags, 0);
        if (rc != 0) return Error::from_errno(rc);
        return {};
    }
    case StreamMode::pipe: {
        PipeEnds ends = TRY(make_pipe());
        child_end = child_reads ? std::move(ends.read) : std::move(ends.write);
        parent_end = child_reads ? std::move(ends.write) : std::move(ends.read);
        const int rc = ::posix_spawn_file_actions_adddup2(actions.get(), child_end.get(), target);
        if (rc != 0) return Error::from_errno(rc);
        return {};
    }
    }
    return {};
}

std::vector<std::string> child_environment(const ProcessSpec& spec) {
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('='));
        const bool replaced = std::any_of(spec.environment.begin(), spec.environment.end(),
                                          [&](const auto& change) { return change.first == name; });
        if (!replaced) entries.emplace_back(text);
    }
    for (const auto& [name, value] : spec.environment) {
        if (value) entries.push_back(name + "=" + *value);
    }
    return entries;
}

std::vector<char*> pointers_of(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Children not yet reaped, for the last step before exit. Never destroyed:
// an owner may drop its child during static destruction.
struct LiveChildren {
    std::mutex mutex;
    std::set<pid_t> pids;
    bool closed = false;
};

LiveChildren& live_children() {
    static LiveChildren* instance = new LiveChildren;
    return *instance;
}

// waitpid, with the child forgotten in the same step it is reaped: nobody
// signals an id after it was freed for reuse.
pid_t waitpid_registered(pid_t pid, int* status, int options) {
    LiveChildren& live = live_children();
    pid_t reaped = -1;
    int error = 0;
    {
        const std::lock_guard lock(live.mutex);
        reaped = ::waitpid(pid, status, options);
        error = errno;
        if (reaped == pid) live.pids.erase(pid);
    }
    errno = error;
    return reaped;
}

// The first executable regular file named `name` along this process's PATH,
// as posix_spawnp would find it.
Result<std::filesystem::path> search_path_for(const std::filesystem::path& name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/bin:/usr/bin";
    int failure = ENOENT;
    for (;;) {
        const std::size_t colon = std::min(rest.find(':'), rest.size());
        const std::string_view entry = rest.substr(0, colon);
        const std::filesystem::path candidate = std::filesystem::path(entry.empty() ? "." : entry) / name;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
            failure = EACCES;
        }
        if (colon == rest.size()) return Error::from_errno(failure);
        rest.remove_prefix(colon + 1);
    }
}

// What to start: the program itself, or the lifeline program that arms the
// parent-death signal and then becomes it. The lifeline gets a checked
// path, so that a missing program fails here as posix_spawn would fail.
// A child that leads its own process group gets "--group": the lifeline
// then leaves a guard in the group that kills the whole group when this
// program ends, also when the child has ended before what it started.
struct LaunchPlan {
    std::filesystem::path program;
    std::vector<std::string> argv;
};

Result<LaunchPlan> plan_launch(const ProcessSpec& spec) {
    LaunchPlan plan{.program = spec.program, .argv = {spec.program.string()}};
    const auto directory = spec.die_with_parent ? executable_directory() : std::nullopt;
    const std::filesystem::path lifeline = directory ? *directory / kLifelineProgramName : std::filesystem::path();
    if (!lifeline.empty() && ::access(lifeline.c_str(), X_OK) == 0) {
        std::filesystem::path target = spec.program;
        if (target.native().find('/') == std::string::npos) {
            target = TRY(search_path_for(target));
        } else {
            struct stat info {};
            if (::stat(target.c_str(), &info) != 0) return Error::from_errno(errno);
            if (!S_ISREG(info.st_mode) || ::access(target.c_str(), X_OK) != 0) return Error::from_errno(EACCES);
        }
        plan.program = lifeline;
        plan.argv = {lifeline.string()};
        if (spec.new_process_group) plan.argv.emplace_back("--group");
        plan.argv.insert(plan.argv.end(), {std::to_string(::getpid()), target.string()});
    }
    plan.argv.insert(plan.argv.end(), spec.args.begin(), spec.args.end());
    return plan;
}

ExitStatus decode_wait_status(int status) {
    if (WIFSIGNALED(status)) return ExitStatus{.code = -1, .signal = WTERMSIG(status)};
    return ExitStatus{.code = WEXITSTATUS(status), .signal = 0};
}

}  // namespace

Result<ChildProcess> ChildProcess::spawn(const asio::any_io_executor& executor, const ProcessSpec& spec) {
    static std::once_flag sigpipe_once;
    std::call_once(sigpipe_once, [] { std::signal(SIGPIPE, SIG_IGN); });

    SpawnActions actions;
    OwnedFd child_in, child_out, child_err, parent_in, parent_out, parent_err;
    TRY(plan_stream(actions, spec.stdin_mode, STDIN_FILENO, true, child_in, parent_in));
    TRY(plan_stream(actions, spec.stdout_mode, STDOUT_FILENO, false, child_out, parent_out));
    TRY(plan_stream(actions, spec.stderr_mode, STDERR_FILENO, false, child_err, parent_err));
    if (spec.working_directory) {
        const int rc = ::posix_spawn_file_actions_addchdir_np(actions.get(), spec.working_directory->c_str());
        if (rc != 0) return Error::from_errno(rc);
    }
    // Whatever another thread opened without close-on-exec stays out too.
    if (const int rc = ::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1); rc != 0)
        return Error::from_errno(rc);

    LaunchPlan launch = TRY(plan_launch(spec));
    std::vector<std::string>& argv_texts = launch.argv;
    std::vector<std::string> env_texts = child_environment(spec);
    std::vector<char*> argv = pointers_of(argv_texts);
    std::vector<char*> envp = pointers_of(env_texts);

    SpawnAttributes attributes(spec.new_process_group);
    pid_t pid = -1;
    const bool search_path = launch.program.native().find('/') == std::string::npos;
    const int rc = search_path
        ? ::posix_spawnp(&pid, launch.program.c_str(), actions.get(), attributes.get(), argv.data(), envp.data())
        : ::posix_spawn(&pid, launch.program.c_str(), actions.get(), attributes.get(), argv.data(), envp.data());
    if (rc != 0) return Error::from_errno(rc);

    // Through syscall(2): glibc 2.36's header lacks C linkage for C++.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) {
        const int saved = errno;
        ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        return Error::from_errno(saved);
    }
    {
        LiveChildren& live = live_children();
        const std::lock_guard lock(live.mutex);
        if (live.closed) {
            ::kill(pid, SIGKILL);
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
            ::close(pidfd);
            return Error("程序正在退出，不再启动子进程");
        }
        live.pids.insert(pid);
    }
    auto wrap = [&](OwnedFd& fd) { return fd.get() >= 0 ? Pipe(executor, fd.release()) : Pipe(executor); };
    return ChildProcess(pid, Pipe(executor, pidfd), wrap(parent_in), wrap(parent_out), wrap(parent_err));
}

ChildProcess::ChildProcess(pid_t pid, Pipe pidfd, Pipe stdin_pipe, Pipe stdout_pipe, Pipe stderr_pipe)
    : pid_(pid), pidfd_(std::move(pidfd)), stdin_(std::move(stdin_pipe)), stdout_(std::move(stdout_pipe)),
      stderr_(std::move(stderr_pipe)) {}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), status_(std::move(other.status_)), pidfd_(std::move(other.pidfd_)),
      stdin_(std::move(other.stdin_)), stdout_(std::move(other.stdout_)), stderr_(std::move(other.stderr_)) {}

ChildProcess::~ChildProcess() {
    if (pid_ <= 0 || status_) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid_registered(pid_, &status, 0) < 0 && errno == EINTR) {}
}

std::optional<pid_t> ChildProcess::pid() const noexcept {
    if (pid_ <= 0 || status_) return std::nullopt;
    return pid_;
}

Result<void> ChildProcess::send_signal(int signal) {
    // An unreaped child keeps its id, so this never reaches a stranger.
    if (pid_ <= 0 || status_) return {};
    if (::kill(pid_, signal) != 0 && errno != ESRCH) return Error::from_errno(errno);
    return {};
}

Result<void> ChildProcess::signal_group(int signal) {
    // While the leader is unreaped its pid cannot name another group.
    if (pid_ <= 0 || status_) return {};
    if (::getpgid(pid_) != pid_) return Error("子进程不是进程组组长");
    if (::kill(-pid_, signal) != 0 && errno != ESRCH) return Error::from_errno(errno);
    return {};
}

Result<void> ChildProcess::terminate() { return send_signal(SIGTERM); }
Result<void> ChildProcess::kill() { return send_signal(SIGKILL); }

Result<ExitStatus> ChildProcess::reap(int options) {
    int status = 0;
    for (;;) {
        const pid_t reaped = waitpid_registered(pid_, &status, options);
        if (reaped == pid_) break;
        if (reaped == 0) return Error("子进程仍在运行");
        if (errno != EINTR) return Error::from_errno(errno);
    }
    status_ = decode_wait_status(status);
    return *status_;
}

Task<Result<ExitStatus>> ChildProcess::wait() {
    if (status_) co_return *status_;
    if (pid_ <= 0) co_return Error("子进程不存在");
    auto [error] = co_await pidfd_.async_wait(Pipe::wait_read, asio::as_tuple(asio::use_awaitable));
    rethrow_cancellation(error);
    if (error) co_return Error(error.message());
    co_return reap(0);
}

Result<std::optional<ExitStatus>> ChildProcess::try_wait() {
    if (status_) return status_;
    if (pid_ <= 0) return Error("子进程不存在");
    int status = 0;
    for (;;) {
        const pid_t reaped = waitpid_registered(pid_, &status, WNOHANG);
        if (reaped == 0) return std::optional<ExitStatus>();
        if (reaped == pid_) break;
        if (errno != EINTR) return Error::from_errno(errno);
    }
    status_ = decode_wait_status(status);
    return status_;
}

template <Keep keep>
void CappedBuffer<keep>::append(std::string_view bytes) {
    total_ += bytes.size();
    if constexpr (keep == Keep::first) {
        if (bytes_.size() < limit_) bytes_.append(bytes.substr(0, limit_ - bytes_.size()));
    } else {
        if (bytes.size() >= limit_) {
            bytes_.assign(bytes.substr(bytes.size() - limit_));
            return;
        }
        bytes_.append(bytes);
        if (bytes_.size() > limit_) bytes_.erase(0, bytes_.size() - limit_);
    }
}

template class CappedBuffer<Keep::first>;
template class CappedBuffer<Keep::last>;

template <Keep keep>
Task<Result<void>> drain_pipe(Pipe& pipe, CappedBuffer<keep>& into) {
    if (!pipe.is_open()) co_return ok();
    char piece[4096];
    for (;;) {
        auto [error, n] = co_await pipe.async_read_some(asio::buffer(piece), asio::as_tuple(asio::use_awaitable));
        into.append(std::string_view(piece, n));
        if (error == asio::error::eof) co_return ok();
        rethrow_cancellation(error);
        if (error) co_return Error(error.message());
    }
}

template Task<Result<void>> drain_pipe(Pipe& pipe, HeadBuffer& into);
template Task<Result<void>> drain_pipe(Pipe& pipe, TailBuffer& into);

Task<Result<CapturedOutput>> run_process(ProcessSpec spec, CaptureLimits limits) {
    using namespace asio::experimental::awaitable_operators;
    spec.stdout_mode = StreamMode::pipe;
    spec.stderr_mode = StreamMode::pipe;
    const auto executor = co_await asio::this_coro::executor;
    ChildProcess child = CO_TRY(ChildProcess::spawn(executor, spec));
    HeadBuffer out(limits.stdout_keep);
    TailBuffer err(limits.stderr_keep);
    auto [out_read, err_read] =
        co_await (drain_pipe(child.stdout_pipe(), out) && drain_pipe(child.stderr_pipe(), err));
    CO_TRY(std::move(out_read));
    CO_TRY(std::move(err_read));
    auto waited = co_await child.wait();
    const ExitStatus status = CO_TRY(std::move(waited));
    CapturedOutput output;
    output.status = status;
    output.stdout_total = out.total();
    output.stdout_bytes = std::move(out).take();
    output.stderr_total = err.total();
    output.stderr_bytes = std::move(err).take();
    co_return output;
}

// Each child is killed with the process group it leads (what it started in
// turn, and the lifeline's guard there).
void stop_all_children() {
    std::vector<pid_t> pids;
    {
        LiveChildren& live = live_children();
        const std::lock_guard lock(live.mutex);
        live.closed = true;
        pids.assign(live.pids.begin(), live.pids.end());
        // Under the lock, so that no owner frees an id between the copy
        // and its kill. An unreaped leader keeps its group's id taken, so
        // the group signal reaches only what the child started.
        for (const pid_t pid : pids) {
            if (::getpgid(pid) == pid) ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
        }
    }
    // Waited for without being collected: the ids stay taken, and a dying
    // child rarely needs more than milliseconds. A child stuck in the kernel
    // does not hold the exit for longer than the deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (const pid_t pid : pids) {
        for (;;) {
            siginfo_t info{};
            const int rc = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
            if (rc != 0 ? errno != EINTR : info.si_pid == pid) break;
            if (std::chrono::steady_clock::now() >= deadline) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
}

bool process_exists(pid_t pid) noexcept { return pid > 0 && ::kill(pid, 0) == 0; }

Result<void> signal_process(pid_t pid, int signal) {
    if (::kill(pid, signal) != 0) return Error::from_errno(errno);
    return {};
}

}  // namespace vantrel
