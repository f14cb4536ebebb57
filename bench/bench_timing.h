#pragma once
// The timing helpers of the benchmarks: the loop of those that report
// milliseconds per call, one timed piece of work, medians, and the load
// average to print beside every figure.

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "base/files.h"

namespace vantrel::bench {

template <typename Body>
double milliseconds_per_call(int rounds, Body&& body) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) body();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / rounds;
}

template <typename Work>
double time_millis(const Work& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The three load averages of /proc/loadavg.
inline std::string load_average() {
    auto text = read_file_bytes("/proc/loadavg");
    return text.ok() ? text->substr(0, 14) : std::string("?");
}

}  // namespace vantrel::bench
