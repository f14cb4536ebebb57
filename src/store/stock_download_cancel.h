#pragma once
// A stock download's cancel marker, looked at before its file is committed.

#include <string_view>

#include "base/result.h"

namespace vantrel::store {

// "素材下载已取消" when jobs/<job id>.cancel exists in the data directory. A
// failed existence check, or an id that is not a job id, counts as not
// cancelled. Reads only.
Result<void> ensure_stock_download_not_cancelled(std::string_view job_id);

}  // namespace vantrel::store
