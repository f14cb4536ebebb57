/*
 * Hands a JSON request to an external script through a file: the second function awaits the first
 * for its argument list and only then starts node, so the request is completely written before the
 * script can read it.
 */
#include "graphics/renderer_run.h"

#include "base/files.h"
#include "media/media_tool.h"
#include "media/motion_renderer.h"

namespace vantrel::graphics {

Task<Result<std::vector<std::string>>> write_renderer_input(std::filesystem::path input, const Json& request) {
    // Tasks and lambdas are named outside co_await expressions: GCC 12
    // destroys such temporaries twice.
    auto write = [&] { return write_json_atomically(input, request); };
    // The lambda borrows both parameters: `input` lives in this coroutine, but the caller must
    // keep `request` alive until the task ends.
    auto written = co_await run_blocking(std::move(write));
    CO_TRY(std::move(written));
    // Looked up after the write, so a failure here leaves the request file in place.
    const std::filesystem::path script = CO_TRY(media::find_motion_renderer());
    co_return std::vector<std::string>{script.string(), input.string()};
}

Task<Result<std::string>> run_renderer_tool(std::filesystem::path input, const Json& request) {
    auto writing = write_renderer_input(std::move(input), request);
    auto written = co_await std::move(writing);
    std::vector<std::string> args = CO_TRY(std::move(written));
    auto running = media::run_media_tool("node", std::move(args));
    co_return co_await std::move(running);
}

}  // namespace vantrel::graphics
