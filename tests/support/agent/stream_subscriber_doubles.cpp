/*
 * One mutex guards the recorded messages and the held, refused and waiting state, and one
 * condition variable announces changes, so that a sending thread and the test thread can meet at
 * known points. The usual order is hold(), a send on another thread, wait_until_held_send(), then
 * release(). The window needs only an atomic flag, since nothing waits for it to change.
 */
#include "tests/support/agent/stream_subscriber_doubles.h"

#include "base/json_fields.h"

namespace vantrel::testing {

Result<void> RecordingStreamChannel::send(std::string_view message) {
    std::unique_lock lock(mutex_);
    if (held_) {
        ++waiting_;
        // Wakes wait_until_held_send(), which watches the count just raised.
        changed_.notify_all();
        changed_.wait(lock, [this] { return !held_; });
        --waiting_;
    }
    // Checked after the hold, so a send that was waiting when refuse() was called fails once
    // released, and its message is not recorded.
    if (refused_) return Error("channel closed");
    messages_.push_back(MUST(parse_json(message)));
    changed_.notify_all();
    return ok();
}

std::vector<Json> RecordingStreamChannel::messages() const {
    const std::lock_guard lock(mutex_);
    return messages_;
}

bool RecordingStreamChannel::wait_for(const std::function<bool(const std::vector<Json>&)>& done,
                                      std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The predicate runs with the mutex locked, so it must not call this channel's own methods.
    // Messages that already satisfy it end the wait at once.
    return changed_.wait_for(lock, timeout, [&] { return done(messages_); });
}

bool RecordingStreamChannel::wait_for_cursor(std::uint64_t cursor) const {
    return wait_for([cursor](const std::vector<Json>& messages) {
        for (const Json& message : messages) {
            const Json& value = member_or_null(message, "cursor");
            if (value.is_number_unsigned() && value.get<std::uint64_t>() == cursor) return true;
        }
        return false;
    });
}

void RecordingStreamChannel::hold() {
    const std::lock_guard lock(mutex_);
    held_ = true;
}

void RecordingStreamChannel::release() {
    const std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
}

bool RecordingStreamChannel::wait_until_held_send() const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [this] { return waiting_ > 0; });
}

void RecordingStreamChannel::refuse() {
    const std::lock_guard lock(mutex_);
    refused_ = true;
}

Result<void> TestSubscriberWindow::check_open() const {
    if (open_) return ok();
    return Error("window closed");
}

}  // namespace vantrel::testing
