#pragma once
// The conversation store's log file, "events.jsonl": lines appended whole or
// not at all, and flushed to stable storage where the store asks for it.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vantrel::agent {

// Appends `line` and a line feed (creating the file with mode 0600), then,
// with `flush`, synchronises it. When the write fails or comes up short, or
// the flush fails, the file is cut back to its length before the append, so
// that no line stays behind for a cursor that was never handed out.
Result<void> append_log_line(const std::filesystem::path& log, std::string_view line, bool flush);

// Truncates the log (creating it with mode 0600) and synchronises it.
Result<void> empty_log(const std::filesystem::path& log);

// The log's bytes; nothing when it cannot be opened (there is none yet).
Result<std::optional<std::string>> read_log_if_present(const std::filesystem::path& log);

// Replaces the synchronisation of the log's descriptor, so that tests can
// count flushes and make one fail. An empty function restores the real one.
void set_stream_log_flush_hook(std::function<Result<void>(int fd)> hook);

}  // namespace vantrel::agent
