#include "graphics/removed_folder.h"

#include <system_error>

namespace vantrel::graphics {

namespace fs = std::filesystem;

Result<RemovedFolder> RemovedFolder::create(fs::path path) {
    std::error_code error;
    fs::create_directories(path, error);
    if (error) return Error(error.message());
    return RemovedFolder(std::move(path));
}

RemovedFolder::~RemovedFolder() {
    if (path_.empty()) return;
    // A folder that cannot be removed is left; the run's own result stands.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

}  // namespace vantrel::graphics
