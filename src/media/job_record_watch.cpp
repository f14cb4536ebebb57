/*
 * Connects an inotify watch on the jobs folder to the asio runtime, so that a coroutine can sleep
 * until something is written there or a time limit passes. Each wait first empties the event queue
 * and returns at once if it held anything; otherwise it races the descriptor against a timer.
 * Events are drained without being decoded, so a caller learns that something changed but not
 * which record.
 */
#include "media/job_record_watch.h"

#include <array>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>

#include "base/files.h"
#include "media/local_jobs.h"
#include "store/data_directory.h"

namespace vantrel::media {

// Owns the descriptor: it is closed when the last holder of the shared state goes.
struct JobRecordWatch::State {
    explicit State(int fd) : events(runtime_context(), fd) {}
    asio::posix::stream_descriptor events;
};

namespace {

// Reads every pending event: whether there was any.
bool drain_events(int fd) {
    alignas(inotify_event) std::array<char, 4096> buffer{};
    bool any = false;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got > 0) {
            any = true;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        // The descriptor is non-blocking, so an empty queue ends the loop here with an error
        // instead of stalling the thread.
        return any;
    }
}

}  // namespace

Result<JobRecordWatch> JobRecordWatch::open() {
    TRY(store::ensure_data_directory());
    const std::filesystem::path folder = job_records_directory();
    TRY(create_folder_with_parents(folder));
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return Error::from_errno(errno);
    // Records are renamed into place: a finished rename is a written record.
    if (::inotify_add_watch(fd, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        // Kept before close, which may overwrite errno.
        const int error = errno;
        ::close(fd);
        return Error::from_errno(error);
    }
    return JobRecordWatch(std::make_shared<State>(fd));
}

JobRecordWatch JobRecordWatch::none() { return JobRecordWatch(nullptr); }

// A new cancel marker also ends the wait, as it is opened for writing in the same folder, so
// callers must expect to find their record unchanged.
Task<void> JobRecordWatch::changed_or_after(std::chrono::steady_clock::duration limit) {
    using namespace asio::experimental::awaitable_operators;
    if (!state_) co_return co_await sleep_for(limit);
    if (drain_events(state_->events.native_handle())) co_return;
    auto readable = [](std::shared_ptr<State> state) -> Task<void> {
        auto [error] = co_await state->events.async_wait(asio::posix::stream_descriptor::wait_read,
                                                         asio::as_tuple(asio::use_awaitable));
        rethrow_cancellation(error);
    };
    co_await (readable(state_) || sleep_for(limit));
    // Takes away the events that ended this wait, which would otherwise end the next one at once.
    drain_events(state_->events.native_handle());
}

}  // namespace vantrel::media
