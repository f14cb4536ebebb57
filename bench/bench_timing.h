#pragma once
// The one timing loop of the benchmarks that report milliseconds per call.

#include <chrono>

namespace vantrel::bench {

template <typename Body>
double milliseconds_per_call(int rounds, Body&& body) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) body();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / rounds;
}

}  // namespace vantrel::bench
