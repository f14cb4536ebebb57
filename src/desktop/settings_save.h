#pragma once
// The user's settings as the settings screen sees and changes them: the
// paths of outside programs and models, and the analytics preference.

#include "base/json.h"
#include "base/result.h"

namespace vantrel::desktop {

// The seven paths (the stored text, else "") and `analyticsEnabled`, in that
// order. Blocks on the file system.
Json settings_view();

// Merges `settings` (null or absent: nothing to merge) into settings.json,
// removing the hosted-model keys of earlier versions, and answers the view.
// A refused request leaves the file as it was. Blocks.
Result<Json> save_settings(const Json* settings);

// Stores the analytics preference and applies it. Blocks.
Result<void> store_analytics_preference(bool enabled);

}  // namespace vantrel::desktop
