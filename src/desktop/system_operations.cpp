/*
 * Carries out three desktop requests: filling the clipboard, opening a project's folder and
 * opening a web link. The desktop calls run through run_blocking, and the awaiting coroutine's
 * frame keeps alive what their lambdas capture by reference. The first failing step ends the
 * request with its error; success answers a default Json.
 */
#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "desktop/clipboard.h"
#include "desktop/native_operation_groups.h"
#include "desktop/opener.h"
#include "store/project_workspace_dirs.h"

namespace vantrel::desktop {
namespace {

Task<Result<Json>> copy_operation(const NativeCall& call) {
    const auto clipboard = CO_TRY(system_clipboard());
    const std::string text = CO_TRY(required_text(call, "text"));
    auto written = co_await run_blocking([&] { return clipboard->write_text(text); });
    CO_TRY(std::move(written));
    co_return Json();
}

Task<Result<Json>> open_project_folder_operation(const NativeCall& call) {
    auto opened = co_await run_blocking([&]() -> Result<void> {
        const auto folder = TRY(store::ensure_project_workspace_dirs(call.id));
        const auto opener = TRY(system_opener());
        // The call can succeed and still answer false, so both outcomes have to be turned into an
        // error.
        if (!TRY(opener->open_folder(folder))) return Error("无法打开项目文件夹");
        return ok();
    });
    CO_TRY(std::move(opened));
    co_return Json();
}

// The address as the strict parser read it: links come from agent replies,
// so what is checked must be exactly what the browser gets, with no blanks or
// control characters cleaned away in between.
Result<std::string> checked_http_url(std::string_view text) {
    const auto parsed = boost::urls::parse_uri(text);
    if (!parsed) return Error(parsed.error().message()).wrap("链接格式无效");
    boost::urls::url url(*parsed);
    url.normalize_scheme();
    const bool web = url.scheme() == "http" || url.scheme() == "https";
    if (!web || !url.has_authority() || url.encoded_host().empty() || url.has_userinfo())
        return Error("只支持 http(s) 链接");
    return std::string(url.buffer());
}

Task<Result<Json>> open_url_operation(const NativeCall& call) {
    const std::string text = CO_TRY(required_text(call, "url"));
    const std::string url = CO_TRY(checked_http_url(text));
    auto opened = co_await run_blocking([&]() -> Result<void> {
        const auto opener = TRY(system_opener());
        return opener->open_url(url);
    });
    CO_TRY(std::move(opened));
    co_return Json();
}

}  // namespace

std::vector<NativeOperation> system_operations() {
    return {{"copy", copy_operation}, {"openProjectFolder", open_project_folder_operation}, {"openUrl", open_url_operation}};
}

}  // namespace vantrel::desktop
