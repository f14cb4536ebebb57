#include "desktop/native_operation_groups.h"

namespace vantrel::desktop {

std::vector<NativeOperation> cover_operations() {
    return operations_not_built({"captureCoverFrame", "coverBackground", "previewCover", "saveCover", "saveCoverGroup",
                                 "exportCover", "exportCoverGroup", "coverTemplates", "saveCoverTemplate",
                                 "importCoverImage"});
}

}  // namespace vantrel::desktop
