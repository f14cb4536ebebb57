#pragma once
// A stock file's body streamed to disk: piece by piece into a new file and
// a SHA-256 digest, never whole in memory, with the job's progress saved
// at most four times a second and the file forced to storage at the end.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "base/runtime.h"
#include "net/http_client.h"

namespace vantrel::online {

// The most a stock file may hold: 512 MiB, that size itself allowed.
inline constexpr std::uint64_t kMaxStockFileBytes = 536870912;

struct StreamedStockFile {
    std::uint64_t bytes = 0;
    std::string sha256;  // lower-case hexadecimal
};

// Creates `file` (which must not exist) and writes the body into it. The
// job gets downloadedBytes, totalBytes (`total` or null) and progress
// (downloaded / total × 0.9, 0 without a total) whenever more than 250 ms
// have passed since the last save. An empty body, or one that differs from
// `total`, fails; so does a body above kMaxStockFileBytes. The file stays
// for the caller to remove on failure.
Task<Result<StreamedStockFile>> stream_stock_body(net::HttpResponse& response, std::filesystem::path file,
                                                  std::optional<std::uint64_t> total, Json& job);

}  // namespace vantrel::online
