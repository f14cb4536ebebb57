/*
 * Hands out one shared mutex per output path, matched by exact spelling and created on first
 * request; the map is never freed, so it survives static destruction.
 */
#include "media/render_locks.h"

#include <map>
#include <mutex>
#include <string>

namespace vantrel::media {

std::shared_ptr<AsyncMutex> render_lock(const std::filesystem::path& output) {
    static std::mutex guard;
    static auto* locks = new std::map<std::string, std::shared_ptr<AsyncMutex>>();
    const std::lock_guard held(guard);
    std::shared_ptr<AsyncMutex>& lock = (*locks)[output.string()];
    if (!lock) lock = std::make_shared<AsyncMutex>();
    return lock;
}

}  // namespace vantrel::media
