#include "desktop/native_operation_groups.h"

namespace vantrel::desktop {

std::vector<NativeOperation> media_operations() {
    return operations_not_built({"importAssets", "importAssetPaths", "prepareWaveform", "prepareAssetPreview",
                                 "preparePreview", "exportVideo", "silence", "highlightCaptions", "cancelJob"});
}

}  // namespace vantrel::desktop
