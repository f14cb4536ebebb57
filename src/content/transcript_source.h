#pragma once
// What a transcript remembers of its asset's media file, to tell later
// whether the file is still the one that was transcribed.

#include <cstdint>
#include <filesystem>

#include "base/result.h"

namespace vantrel::content {

struct SourceFileStamp {
    std::uint64_t size = 0;
    // Milliseconds since 1970 with the nanoseconds kept as a fraction.
    double mtime_ms = 0.0;
};

// Length and modification time of the file at `path`; the system's error
// when it cannot be read, and an error for a time before 1970.
Result<SourceFileStamp> read_source_file_stamp(const std::filesystem::path& path);

}  // namespace vantrel::content
