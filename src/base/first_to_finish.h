#pragma once
// Waiting for the first of several wake-ups: each wait runs as its own
// branch on the caller's executor; when one ends, the others are cancelled
// and unwound before this returns. Meant for waits that take nothing (a
// readiness wait, a timer, a flag): what a cancelled branch had received is
// lost.

#include <cstddef>
#include <exception>
#include <utility>
#include <vector>

#include "base/runtime.h"

namespace vantrel {

// The index in `waits` of the one that ended first; its exception, if it
// threw, is rethrown. `waits` must not be empty.
inline Task<std::size_t> first_to_finish(std::vector<Task<void>> waits) {
    auto executor = co_await asio::this_coro::executor;
    // Each branch suspends once before its wait (see race_cancellable).
    auto branch = [](Task<void> inner) -> Task<void> {
        co_await asio::post(asio::use_awaitable);
        co_await std::move(inner);
    };
    using Operation = decltype(asio::co_spawn(executor, branch(Task<void>()), asio::deferred));
    std::vector<Operation> operations;
    operations.reserve(waits.size());
    for (Task<void>& wait : waits) operations.push_back(asio::co_spawn(executor, branch(std::move(wait)), asio::deferred));
    auto [order, failures] = co_await asio::experimental::make_parallel_group(std::move(operations))
                                 .async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
    const std::size_t first = order.at(0);
    if (failures.at(first)) std::rethrow_exception(failures.at(first));
    co_return first;
}

}  // namespace vantrel
