// The process's one transfer thread: a curl multi handle that runs every
// exchange, fed through a command queue. Only this thread touches a started
// transfer's curl handle; waiting coroutines are woken through their
// transfer's channel.

#include <algorithm>
#include <functional>
#include <map>
#include <thread>

#include "net/transfer.h"

namespace vantrel::net::detail {

namespace {

using Clock = std::chrono::steady_clock;
// Upper bound for one sleep of the loop, used as well when curl has no timer running.
constexpr int kLongestWaitMs = 1000;

// Other threads only call post. The functions start, abort and resume run as queued commands on
// the loop's own thread, so they can use curl handles and the active map without a lock.
class TransferThread {
public:
    TransferThread() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        // Started last, because run uses the multi handle at once. The detached thread keeps a
        // bare this pointer, so the object must never be destroyed.
        std::thread([this] { run(); }).detach();
    }

    void post(std::function<void()> command) {
        {
            const std::lock_guard lock(mutex_);
            commands_.push_back(std::move(command));
        }
        // A wakeup sent while the loop is not sleeping makes its next poll return at once, so a
        // command queued just before the poll is not left waiting.
        curl_multi_wakeup(multi_);
    }

    void start(const std::shared_ptr<Transfer>& transfer) {
        // The total time counts from the moment this command runs, not from when the transfer was
        // prepared.
        if (transfer->total_timeout.count() > 0) transfer->deadline = Clock::now() + transfer->total_timeout;
        if (curl_multi_add_handle(multi_, transfer->easy) != CURLM_OK) {
            // The transfer never entered the active map, so end cannot be used here. It is
            // released and marked finished directly, which still wakes the waiting side.
            transfer->release_handle();
            finish_progress(*transfer, "curl_multi_add_handle failed");
            return;
        }
        // This shared owner keeps the transfer alive while curl holds raw pointers to it.
        active_.emplace(transfer->easy, transfer);
    }

    void abort(const std::shared_ptr<Transfer>& transfer) {
        // Does nothing for a transfer that has already ended, whose handle is null, or for one
        // that was never started.
        if (!transfer->easy || !active_.contains(transfer->easy)) return;
        end(*transfer, "transfer aborted");
    }

    void resume(const std::shared_ptr<Transfer>& transfer) {
        // Curl may deliver the held-back data from inside this call, so on_body can run here and
        // pause again.
        if (transfer->easy && active_.contains(transfer->easy)) curl_easy_pause(transfer->easy, CURLPAUSE_CONT);
    }

private:
    void run() {
        for (;;) {
            std::vector<std::function<void()>> commands;
            {
                const std::lock_guard lock(mutex_);
                // Taking the whole batch lets commands run without the lock, so a command may
                // itself post and other threads are not held up.
                commands.swap(commands_);
            }
            // Commands run in the order they were posted, so an abort posted after a start finds
            // the transfer active.
            for (auto& command : commands) command();
            int running = 0;
            curl_multi_perform(multi_, &running);
            // Finished transfers are collected before deadlines are checked, so one that completed
            // just in time keeps its own result.
            collect_finished();
            end_overdue();
            curl_multi_poll(multi_, nullptr, 0, wait_ms(), nullptr);
        }
    }

    void collect_finished() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            const auto found = active_.find(message->easy_handle);
            if (found == active_.end()) continue;
            // A copy of the owner, since end erases the map entry that found points to.
            const std::shared_ptr<Transfer> transfer = found->second;
            // Read before end, because removing the handle from the multi handle invalidates the
            // message.
            const CURLcode code = message->data.result;
            std::optional<std::string> failure;
            if (code != CURLE_OK)
                failure = transfer->error_text[0] ? std::string(transfer->error_text) : curl_easy_strerror(code);
            // The flag is set before end marks the transfer finished, so a reader woken by that
            // already sees it.
            if (code == CURLE_PARTIAL_FILE) {
                const std::lock_guard lock(transfer->mutex);
                transfer->progress.cut_short = true;
            }
            end(*transfer, std::move(failure));
        }
    }

    // A paused transfer receives nothing, so curl's own time-out may not see
    // it: the total time-out is kept here as well.
    void end_overdue() {
        const auto now = Clock::now();
        // Gathered first because end erases from the active map, which would break the loop over
        // it.
        std::vector<std::shared_ptr<Transfer>> overdue;
        for (const auto& [easy, transfer] : active_)
            if (transfer->deadline && *transfer->deadline <= now) overdue.push_back(transfer);
        for (const auto& transfer : overdue)
            end(*transfer, "Operation timed out after " + std::to_string(transfer->total_timeout.count()) +
                               " milliseconds");
    }

    // Picks the shortest of curl's timer, the cap and the nearest deadline. With curl asking for
    // 2500 ms and a deadline 300 ms away, 1000 is chosen first and then 300.
    int wait_ms() const {
        long curl_wait = -1;
        curl_multi_timeout(multi_, &curl_wait);
        long wait = curl_wait < 0 ? kLongestWaitMs : std::min<long>(curl_wait, kLongestWaitMs);
        const auto now = Clock::now();
        for (const auto& [easy, transfer] : active_) {
            if (!transfer->deadline) continue;
            // Rounded up, so 0.4 ms left waits 1 ms instead of looping with zero waits until the
            // deadline passes.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*transfer->deadline - now).count();
            wait = std::min<long>(wait, std::max<long>(left, 0));
        }
        return static_cast<int>(wait);
    }

    // The one way out for an active transfer, whether it completed, failed, was aborted or ran out
    // of time. It must still be in the active map, since at throws otherwise.
    void end(Transfer& transfer, std::optional<std::string> failure) {
        CURL* easy = transfer.easy;
        // The handle has to leave the multi handle before release_handle destroys it.
        curl_multi_remove_handle(multi_, easy);
        const auto kept = active_.at(easy);  // keeps the transfer alive until it is marked
        active_.erase(easy);
        bool head_ready = false;
        {
            const std::lock_guard lock(transfer.mutex);
            head_ready = transfer.progress.head_ready;
        }
        // An answer without a body (or without a blank line after its head)
        // still has its status.
        if (!failure && !head_ready) {
            long status = 0;
            // The status is read while the handle still exists, as it is released further down.
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            const std::lock_guard lock(transfer.mutex);
            transfer.progress.head_ready = true;
            transfer.progress.status = status;
            transfer.progress.headers = std::move(transfer.head_lines);
        }
        transfer.release_handle();
        finish_progress(transfer, std::move(failure));
    }

    // Sets the end and its reason under one lock, so a reader never sees a finished transfer whose
    // failure is still to come.
    static void finish_progress(Transfer& transfer, std::optional<std::string> failure) {
        {
            const std::lock_guard lock(transfer.mutex);
            transfer.progress.finished = true;
            transfer.progress.failure = std::move(failure);
        }
        transfer.notify();
    }

    CURLM* multi_ = nullptr;
    // Guards the command queue alone.
    std::mutex mutex_;
    std::vector<std::function<void()>> commands_;
    std::map<CURL*, std::shared_ptr<Transfer>> active_;  // only the thread itself uses it
};

// Never destroyed: the thread serves until the process ends.
TransferThread& transfer_thread() {
    // The language runs this initialisation once even if several threads arrive together.
    static TransferThread* thread = new TransferThread;
    return *thread;
}

}  // namespace

void ensure_transfer_thread() { transfer_thread(); }

void start_transfer(std::shared_ptr<Transfer> transfer) {
    auto& thread = transfer_thread();
    // The command owns a share of the transfer, so it survives in the queue even if the caller
    // lets go of it.
    thread.post([&thread, transfer = std::move(transfer)] { thread.start(transfer); });
}

void abort_transfer(std::shared_ptr<Transfer> transfer) {
    auto& thread = transfer_thread();
    thread.post([&thread, transfer = std::move(transfer)] { thread.abort(transfer); });
}

void resume_transfer(std::shared_ptr<Transfer> transfer) {
    auto& thread = transfer_thread();
    thread.post([&thread, transfer = std::move(transfer)] { thread.resume(transfer); });
}

}  // namespace vantrel::net::detail
