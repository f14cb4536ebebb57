/*
 * Runs helper programs to completion and turns exit status and captured output into a result.
 * run_media_tool does the running; the other two functions call it with FFmpeg, one to produce a
 * file under a temporary name and rename it, the other to find an H.264 encoder. The encoder found
 * is remembered, so later calls can skip the run.
 */
#include "media/media_tool.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "base/files.h"
#include "base/process.h"
#include "base/unicode.h"
#include "base/uuid.h"
#include "media/h264_encoder_cache.h"
#include "media/helper_programs.h"

namespace vantrel::media {
namespace {

// In order of preference.
constexpr const char* kH264Encoders[] = {"libx264", "h264_videotoolbox", "h264_mf", "libopenh264"};

}  // namespace

Task<Result<std::string>> run_media_tool(std::string program, std::vector<std::string> args) {
    const auto path = CO_TRY(require_executable(program));
    // Only the last 4000 characters reach the message; 64 KiB always hold them.
    const CaptureLimits limits{.stdout_keep = kMediaToolOutputLimit, .stderr_keep = 64 * 1024};
    // Temporaries inside a co_await expression are destroyed twice by GCC 12.
    ProcessSpec spec{.program = path, .args = std::move(args), .die_with_parent = true};
    auto ran = co_await run_process(std::move(spec), limits);
    CapturedOutput output = CO_TRY(std::move(ran));
    if (!output.status.success()) {
        const std::string error_text = lossy_utf8(output.stderr_bytes);
        co_return Error(program + " 执行失败: " + std::string(tail_chars(error_text, 4000)));
    }
    // Capture stops keeping bytes at this limit, while the total goes on counting. Without the
    // check, cut output would pass for complete.
    if (output.stdout_total >= kMediaToolOutputLimit) co_return Error("输出过大");
    co_return std::move(output.stdout_bytes);
}

Task<Result<void>> run_ffmpeg_into(std::vector<std::string> args, const std::filesystem::path& output,
                                   std::string_view extension) {
    // Being beside the output keeps the rename within one folder, and the UUID keeps simultaneous
    // runs apart. The extension matters because FFmpeg derives the container format from the file
    // name.
    const std::filesystem::path temporary = sibling_temp_path(output, new_uuid_v4() + std::string(extension));
    args.push_back(temporary.string());
    auto ran = co_await run_media_tool("ffmpeg", std::move(args));
    Result<void> placed = ok();
    if (!ran) placed = std::move(ran).error();
    else if (std::rename(temporary.c_str(), output.c_str()) != 0) placed = Error::from_errno(errno);
    if (!placed) {
        // The file may never have been created, so a failed removal is ignored and the first error
        // is the one returned.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }
    co_return placed;
}

Task<Result<std::string>> probe_h264_encoder() {
    const std::filesystem::path ffmpeg = CO_TRY(require_executable("ffmpeg"));
    if (auto cached = cached_h264_encoder(ffmpeg)) {
        // A remembered name counts only if it is still in the list above; otherwise FFmpeg is
        // asked again.
        for (const char* encoder : kH264Encoders)
            if (*cached == encoder) co_return std::move(*cached);
    }
    // Braced lists inside a co_await expression trip GCC 12 too.
    std::vector<std::string> args{"-hide_banner", "-encoders"};
    auto listed = co_await run_media_tool("ffmpeg", std::move(args));
    const std::string listing = lossy_utf8(CO_TRY(std::move(listed)));
    // Our order decides, not the listing's: with libopenh264 and libx264 both listed, libx264
    // wins.
    for (const char* encoder : kH264Encoders) {
        if (listing.find(encoder) == std::string::npos) continue;
        remember_h264_encoder(ffmpeg, encoder);
        co_return std::string(encoder);
    }
    co_return Error("随包 FFmpeg 缺少 H.264 编码器");
}

}  // namespace vantrel::media
