/*
 * Starts a program with its three standard streams on pipes and lets a test talk to it line by
 * line or run it to its end. Output passes through out_buffer_, which fill() feeds and read_line()
 * cuts into lines; finish() takes what is left there, reads on to the end and reaps the child.
 * pid_ is positive only while there is a child to reap, and the other methods rely on that.
 */
#include "tests/support/spawned_program.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vantrel::testing {
namespace {

// Close-on-exec keeps the pipe ends out of the child, apart from the copies made as its streams 0
// to 2. A child holding the write end of its own input would never see that input end.
void make_pipe(int fds[2]) {
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::strerror(errno));
}

void read_all(int fd, std::string& into) {
    char chunk[65536];
    for (;;) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return;
        into.append(chunk, static_cast<std::size_t>(count));
    }
}

}  // namespace

SpawnedProgram::SpawnedProgram(const std::vector<std::string>& args, const std::string& program) {
    int in[2], out[2], err[2];
    make_pipe(in);
    make_pipe(out);
    make_pipe(err);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    // The child's ends are closed next: while this process held a write end of the output pipes,
    // reading them would never reach the end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    if (spawned != 0) throw std::runtime_error(std::strerror(spawned));
    // A server that died must not kill the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
}

SpawnedProgram::~SpawnedProgram() {
    // After finish() pid_ is -1 and this is skipped; otherwise the child is killed and reaped, so
    // no test leaves one running.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {in_, out_, err_})
        if (fd >= 0) ::close(fd);
}

void SpawnedProgram::write(const std::string& bytes) {
    std::size_t written = 0;
    // A pipe may take only part of the bytes, so the rest is offered again.
    while (written < bytes.size()) {
        const ssize_t count = ::write(in_, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return;  // the server has gone; the test sees it on output
        written += static_cast<std::size_t>(count);
    }
}

// Adds at most one chunk to the buffer. False means either that nothing came in time or that
// output is over; out_ended_ tells the two apart.
bool SpawnedProgram::fill(std::chrono::milliseconds patience) {
    pollfd watched{out_, POLLIN, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(patience.count()));
    if (ready <= 0) return false;
    char chunk[65536];
    const ssize_t count = ::read(out_, chunk, sizeof chunk);
    if (count <= 0) {
        out_ended_ = true;
        return false;
    }
    out_buffer_.append(chunk, static_cast<std::size_t>(count));
    return true;
}

std::optional<std::string> SpawnedProgram::read_line(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        // The buffer is searched before the clock or the end is looked at, so lines already
        // received are returned even after the child has gone. From "a\nb" this gives "a" and
        // keeps "b" for the next call, or for finish() if no feed follows.
        if (auto feed = out_buffer_.find('\n'); feed != std::string::npos) {
            std::string line = out_buffer_.substr(0, feed);
            out_buffer_.erase(0, feed + 1);
            return line;
        }
        // Recomputed each round, so a line arriving in pieces shares one deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (out_ended_ || left.count() <= 0 || !fill(left)) return std::nullopt;
    }
}

void SpawnedProgram::close_input() {
    if (in_ >= 0) ::close(in_);
    // Keeps the destructor from closing the descriptor a second time, when its number may belong
    // to another file.
    in_ = -1;
}

void SpawnedProgram::signal(int number) {
    // Once reaped there is no child: kill(-1) would signal every process.
    if (pid_ > 0) ::kill(pid_, number);
}

bool SpawnedProgram::ended() const {
    if (pid_ <= 0) return true;
    // Zeroed because waitid also returns 0 when the child is still running; si_pid then stays 0
    // and the comparison fails.
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
}

Finished SpawnedProgram::finish(bool close_input_first) {
    if (close_input_first) close_input();
    Finished finished;
    // Output that read_line() fetched but did not return comes first, which keeps the text in
    // order.
    finished.out = std::move(out_buffer_);
    read_all(out_, finished.out);
    read_all(err_, finished.err);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // Exit status 3 stays 3; death by SIGKILL, signal 9, becomes 137, as in a shell.
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return finished;
}

Finished run_program(const std::vector<std::string>& args, const std::string& program) {
    SpawnedProgram spawned(args, program);
    return spawned.finish();
}

}  // namespace vantrel::testing
