#include "store/stock_download_cancel.h"

#include <filesystem>
#include <string>

#include "base/uuid.h"
#include "store/data_directory.h"

namespace vantrel::store {

Result<void> ensure_stock_download_not_cancelled(std::string_view job_id) {
    // Only an id can name a file: anything else never built a marker path.
    if (!parse_uuid(job_id)) return {};
    std::error_code ec;
    const auto marker = resolve_data_directory() / "jobs" / (std::string(job_id) + ".cancel");
    if (std::filesystem::exists(marker, ec) && !ec) return Error("素材下载已取消");
    return {};
}

}  // namespace vantrel::store
