#pragma once
// A subscriber's channel and window as the tests drive them: the channel
// records what it is sent and can be held (its send waits) or made to
// refuse; the window can be closed.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "agent/stream_subscriber.h"
#include "base/json.h"

namespace vantrel::testing {

class RecordingStreamChannel : public agent::StreamChannel {
public:
    Result<void> send(std::string_view message) override;

    std::vector<Json> messages() const;
    // Waits until the messages received satisfy `done`; false after `timeout`.
    bool wait_for(const std::function<bool(const std::vector<Json>&)>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
    // Waits until a message with this cursor was received.
    bool wait_for_cursor(std::uint64_t cursor) const;

    // Later sends wait until release(); the one waiting is counted.
    void hold();
    void release();
    bool wait_until_held_send() const;
    // Later sends fail.
    void refuse();

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Json> messages_;
    bool held_ = false;
    bool refused_ = false;
    int waiting_ = 0;
};

class TestSubscriberWindow : public agent::SubscriberWindow {
public:
    explicit TestSubscriberWindow(std::string label) : label_(std::move(label)) {}
    std::string label() const override { return label_; }
    Result<void> check_open() const override;
    void close() { open_ = false; }

private:
    std::string label_;
    std::atomic<bool> open_{true};
};

}  // namespace vantrel::testing
