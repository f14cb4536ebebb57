/*
 * Names a fresh folder for each call, so that simultaneous renderer runs do not mix their files.
 */
#include "graphics/motion_scratch_folder.h"

#include "base/uuid.h"
#include "store/data_directory.h"

namespace vantrel::graphics {

Result<TempPathGuard> create_motion_scratch_folder() {
    return TempPathGuard::create_folder(store::resolve_data_directory() / "motion-previews" / new_uuid_v4());
}

}  // namespace vantrel::graphics
