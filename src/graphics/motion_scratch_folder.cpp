#include "graphics/motion_scratch_folder.h"

#include "base/uuid.h"
#include "store/data_directory.h"

namespace vantrel::graphics {

Result<RemovedFolder> create_motion_scratch_folder() {
    return RemovedFolder::create(store::resolve_data_directory() / "motion-previews" / new_uuid_v4());
}

}  // namespace vantrel::graphics
