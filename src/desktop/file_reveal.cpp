/*
 * Checks that a file may be shown before handing it to the system opener. An export passes two
 * gates: a finished export job must name this path, and then the file must exist. The asset lookup
 * only returns the path text and leaves showing it to the caller.
 */
#include "desktop/file_reveal.h"

#include <algorithm>
#include <system_error>

#include "base/json_fields.h"
#include "desktop/opener.h"
#include "media/local_jobs.h"
#include "store/asset_record.h"
#include "store/project_document.h"

namespace vantrel::desktop {

Result<void> reveal_in_file_manager(const std::filesystem::path& path) {
    std::error_code ignored;
    // A failed lookup counts as missing, since this overload returns false instead of throwing.
    if (!std::filesystem::exists(path, ignored)) return Error("素材或导出文件已不存在");
    const auto opener = TRY(system_opener());
    if (!TRY(opener->reveal_file(path))) return Error("文件管理器无法显示该文件");
    return ok();
}

Result<std::string> find_asset_path(std::string_view project_id, std::string_view asset_id) {
    const Json document = TRY(store::read_project_document(project_id));
    const Json* asset = TRY(store::find_project_asset(document, asset_id));
    return std::string(TRY(require_string_field(*asset, "path")));
}

Result<void> reveal_finished_export(const std::string& path) {
    const Json jobs = TRY(media::load_jobs());
    // The output is compared as text, so another spelling of the same file does not match. A jobs
    // value that is not an array refuses every path.
    const bool finished = jobs.is_array() && std::any_of(jobs.begin(), jobs.end(), [&](const Json& job) {
        return string_member_equals(job, "status", "done") && string_member_equals(job, "kind", "export") &&
               string_member_equals(job, "output", path);
    });
    if (!finished) return Error("只可打开已完成的导出");
    return reveal_in_file_manager(path);
}

}  // namespace vantrel::desktop
