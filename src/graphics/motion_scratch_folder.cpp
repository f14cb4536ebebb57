#include "graphics/motion_scratch_folder.h"

#include <system_error>

#include "base/uuid.h"
#include "store/data_directory.h"

namespace vantrel::graphics {

namespace fs = std::filesystem;

Result<MotionScratchFolder> MotionScratchFolder::create() {
    fs::path path = store::resolve_data_directory() / "motion-previews" / new_uuid_v4();
    std::error_code error;
    fs::create_directories(path, error);
    if (error) return Error(error.message());
    return MotionScratchFolder(std::move(path));
}

MotionScratchFolder::~MotionScratchFolder() {
    if (path_.empty()) return;
    // A folder that cannot be removed is left; the run's own result stands.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

}  // namespace vantrel::graphics
