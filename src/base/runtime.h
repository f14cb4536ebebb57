#pragma once
// The asynchronous runtime every subsystem shares: I/O threads that run
// coroutines (`asio::awaitable`), a blocking pool for file work and store
// transactions, timers, and tasks that end when they are cancelled or their
// handle is dropped.
//
// Cancellation is Asio's: a cancelled task's pending operation completes
// with operation_aborted and every later co_await in it throws, so the
// coroutine frames unwind and their RAII guards (children, temporary files,
// locks) clean up.

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>

namespace vantrel {

namespace asio = boost::asio;

template <typename T>
using Task = asio::awaitable<T>;

// The I/O threads, started on first use and joined at process exit.
asio::io_context& runtime_context();

// A new strand on the I/O threads. Coroutines spawned on one strand (and the
// branches of their awaitable operators) never run at the same time.
asio::strand<asio::io_context::executor_type> new_runtime_strand();

// The pool for blocking work; never run blocking calls on the I/O threads.
asio::thread_pool& blocking_pool();

// Runs `function` on the blocking pool and resumes the caller with its
// result. The function itself cannot be stopped once it runs; a cancelled
// caller throws when the function has finished.
// The pool's work gets no cancellation slot of its caller: a cancellation
// that arrives while the function runs would otherwise surface on the pool
// thread after the function returned and end the process. The cancelled
// caller still unwinds at its next await.
inline auto detached_from_cancellation() {
    return asio::bind_cancellation_slot(asio::cancellation_slot(), asio::use_awaitable);
}

template <typename Function>
Task<std::invoke_result_t<Function&>> run_blocking(Function function) {
    using R = std::invoke_result_t<Function&>;
    // The lambdas are named: GCC 12 destroys a temporary with a non-trivial
    // destructor twice when it stands inside a co_await expression.
    if constexpr (std::is_void_v<R>) {
        auto body = [f = std::move(function)]() mutable -> Task<void> {
            f();
            co_return;
        };
        co_await asio::co_spawn(blocking_pool(), std::move(body), detached_from_cancellation());
    } else {
        // co_spawn needs a default-constructible result; Result<T> is not.
        auto body = [f = std::move(function)]() mutable -> Task<std::optional<R>> {
            co_return std::optional<R>(f());
        };
        auto result = co_await asio::co_spawn(blocking_pool(), std::move(body), detached_from_cancellation());
        co_return std::move(*result);
    }
}

// For operations awaited with as_tuple: a cancelled task's aborted operation
// is the one error that unwinds as an exception, so that every frame's
// guards run; every other error stays a value.
inline void rethrow_cancellation(const boost::system::error_code& error) {
    if (error == asio::error::operation_aborted) throw boost::system::system_error(error);
}

// Waits on the caller's executor.
Task<void> sleep_for(std::chrono::steady_clock::duration duration);

// Waits on the caller's executor until `deadline`; at once when it has passed.
Task<void> sleep_until(std::chrono::steady_clock::time_point deadline);

// Runs `work` and `stop` together on the caller's executor until one ends;
// the other is dropped (cancelled, and its frames unwound) before this
// returns. The value when `work` won, nothing when `stop` did; the winner's
// exception is rethrown, the loser's ignored.
template <typename T>
Task<std::optional<T>> race_cancellable(Task<T> work, Task<void> stop) {
    auto executor = co_await asio::this_coro::executor;
    // Each branch suspends once before its work: Asio 1.81 lets a branch that
    // finished without suspending throw out of its thread when it is
    // cancelled at that moment. co_spawn also needs a default-constructible
    // result, which Result<T> is not.
    auto work_branch = [](Task<T> inner) -> Task<std::optional<T>> {
        co_await asio::post(asio::use_awaitable);
        co_return std::optional<T>(co_await std::move(inner));
    };
    auto stop_branch = [](Task<void> inner) -> Task<void> {
        co_await asio::post(asio::use_awaitable);
        co_await std::move(inner);
    };
    // The stop branch starts first: a stop that is already due ends first,
    // also against work that would end at once.
    auto [order, stop_failure, work_failure, value] =
        co_await asio::experimental::make_parallel_group(
            asio::co_spawn(executor, stop_branch(std::move(stop)), asio::deferred),
            asio::co_spawn(executor, work_branch(std::move(work)), asio::deferred))
            .async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
    if (order[0] == 0) {
        if (stop_failure) std::rethrow_exception(stop_failure);
        co_return std::nullopt;
    }
    if (work_failure) std::rethrow_exception(work_failure);
    co_return std::move(value);
}

namespace detail {
template <typename T>
struct TaskState {
    asio::cancellation_signal signal;
    std::promise<std::optional<T>> promise;
};
template <>
struct TaskState<void> {
    asio::cancellation_signal signal;
    std::promise<void> promise;
};
}  // namespace detail

// A task running on its own strand of the runtime. cancel() or dropping the
// handle asks the task to stop; wait() blocks until it has ended (call it
// from outside the runtime: tests, the program's main thread). A task that
// ended by cancellation makes wait() throw operation_aborted's system_error.
template <typename T>
class TaskHandle {
public:
    TaskHandle(std::shared_ptr<detail::TaskState<T>> state, asio::strand<asio::io_context::executor_type> strand)
        : state_(std::move(state)), strand_(std::move(strand)), future_(state_->promise.get_future()) {}
    TaskHandle(TaskHandle&&) noexcept = default;
    TaskHandle& operator=(TaskHandle&&) = delete;
    ~TaskHandle() {
        if (state_ && future_.valid()) cancel();
    }

    void cancel() {
        // The signal is not thread-safe: emit it on the task's strand.
        asio::post(strand_, [state = state_] { state->signal.emit(asio::cancellation_type::terminal); });
    }

    T wait() {
        if constexpr (std::is_void_v<T>) {
            future_.get();
        } else {
            return std::move(*future_.get());
        }
    }

private:
    using Future = std::conditional_t<std::is_void_v<T>, std::future<void>, std::future<std::optional<T>>>;
    std::shared_ptr<detail::TaskState<T>> state_;
    asio::strand<asio::io_context::executor_type> strand_;
    Future future_;
};

// Starts `task` on a new strand of the runtime.
template <typename T>
TaskHandle<T> spawn_task(Task<T> task) {
    auto state = std::make_shared<detail::TaskState<T>>();
    auto strand = new_runtime_strand();
    auto slot = state->signal.slot();
    if constexpr (std::is_void_v<T>) {
        asio::co_spawn(strand, std::move(task),
                       asio::bind_cancellation_slot(slot, [state](std::exception_ptr error) {
                           if (error) state->promise.set_exception(error);
                           else state->promise.set_value();
                       }));
    } else {
        auto wrapped = [](Task<T> inner) -> Task<std::optional<T>> { co_return std::optional<T>(co_await std::move(inner)); };
        asio::co_spawn(strand, wrapped(std::move(task)),
                       asio::bind_cancellation_slot(slot, [state](std::exception_ptr error, std::optional<T> value) {
                           if (error) state->promise.set_exception(error);
                           else state->promise.set_value(std::move(value));
                       }));
    }
    return TaskHandle<T>(std::move(state), std::move(strand));
}

// Runs `task` on the runtime and blocks the calling thread until it ends.
// Never call it from a runtime thread.
template <typename T>
T block_on(Task<T> task) {
    auto handle = spawn_task(std::move(task));
    if constexpr (std::is_void_v<T>) {
        handle.wait();
        return;
    } else {
        return handle.wait();
    }
}

}  // namespace vantrel
