/*
 * Keeps one opener for the whole process and gives callers shared ownership, so one already handed
 * out stays usable after the hook changes.
 */
#include "desktop/opener.h"

#include <cerrno>

#include "base/process_hook.h"

namespace vantrel::desktop {
namespace {
constinit ProcessHook<std::shared_ptr<Opener>> registered_opener;
}  // namespace

void set_opener(std::shared_ptr<Opener> opener) { registered_opener.set(std::move(opener)); }

Result<std::shared_ptr<Opener>> system_opener() {
    const auto opener = registered_opener.get();
    if (!opener || !*opener) return Error::from_errno(ENOENT);
    return *opener;
}

}  // namespace vantrel::desktop
