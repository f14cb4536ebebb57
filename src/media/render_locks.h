#pragma once
// One render at a time of each file this process makes on request (a
// video's preview, an asset's waveform): a request made while another
// renders (the page asks again after a reload, twenty clips of one asset
// ask at once, a tool asks beside it) waits for that render and then finds
// the file, instead of rendering it a second time beside it.

#include <filesystem>
#include <memory>

#include "base/async_mutex.h"

namespace vantrel::media {

// The lock of the file `output`; an entry stays for each file asked about.
std::shared_ptr<AsyncMutex> render_lock(const std::filesystem::path& output);

}  // namespace vantrel::media
