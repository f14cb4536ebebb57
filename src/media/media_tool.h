#pragma once
// Short runs of a helper program to completion: probing, pictures, the
// encoder query. Long runs with progress and cancellation are jobs
// (media_process_job.h).

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::media {

// Standard output of this size or more is refused.
inline constexpr std::size_t kMediaToolOutputLimit = 64u * 1024u * 1024u;

// Finds `program`, runs it with `args` (no shell, null stdin) and returns its
// standard output. Fails with "<program> 执行失败: " and the last 4000
// characters of standard error for a failing exit, with "输出过大" for 64 MiB
// of output or more. Cancelling the caller kills the child.
Task<Result<std::string>> run_media_tool(std::string program, std::vector<std::string> args);

// Runs FFmpeg with `args` and, as its last argument, a temporary file beside
// `output` whose name ends in `extension`, then renames that over `output`:
// a reader meanwhile finds the earlier file or none, never half a new one.
// The temporary file goes whichever way the run fails.
Task<Result<void>> run_ffmpeg_into(std::vector<std::string> args, const std::filesystem::path& output,
                                   std::string_view extension);

// The first of libx264, h264_videotoolbox, h264_mf, libopenh264 that the
// FFmpeg in use lists, else "随包 FFmpeg 缺少 H.264 编码器". The answer is
// remembered for that FFmpeg file (h264_encoder_cache.h).
Task<Result<std::string>> probe_h264_encoder();

}  // namespace vantrel::media
