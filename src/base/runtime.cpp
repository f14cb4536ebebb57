/*
 * Owns the one process-wide runtime: threads that run the I/O context, and a separate pool of
 * eight for blocking work. The accessors go through runtime(), whose first call builds it and
 * starts the threads.
 */
#include "base/runtime.h"

#include <algorithm>
#include <csignal>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>

namespace vantrel {
namespace {

class Runtime {
public:
    Runtime() : work_(asio::make_work_guard(context_)) {
        // A write to a closed pipe must fail with EPIPE, not end the program.
        std::signal(SIGPIPE, SIG_IGN);
        // hardware_concurrency() may return 0 when the count is unknown; that gives 2 threads, and
        // 64 cores give 8.
        const unsigned count = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
        for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { context_.run(); });
    }
    ~Runtime() {
        // Stopping the context makes run() return even with work pending, so the joins can finish;
        // the pool's work is waited for last.
        work_.reset();
        context_.stop();
        for (auto& thread : threads_) thread.join();
        pool_.join();
    }

    // Declared first, so it is built before the work guard and threads that use it, and destroyed
    // after them.
    asio::io_context context_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    asio::thread_pool pool_{8};
    std::vector<std::thread> threads_;
};

Runtime& runtime() {
    static Runtime instance;
    return instance;
}

}  // namespace

asio::io_context& runtime_context() { return runtime().context_; }

asio::strand<asio::io_context::executor_type> new_runtime_strand() {
    return asio::make_strand(runtime_context());
}

asio::thread_pool& blocking_pool() { return runtime().pool_; }

Task<void> sleep_for(std::chrono::steady_clock::duration duration) {
    asio::steady_timer timer(co_await asio::this_coro::executor, duration);
    co_await timer.async_wait(asio::use_awaitable);
}

Task<void> sleep_until(std::chrono::steady_clock::time_point deadline) {
    asio::steady_timer timer(co_await asio::this_coro::executor, deadline);
    co_await timer.async_wait(asio::use_awaitable);
}

}  // namespace vantrel
