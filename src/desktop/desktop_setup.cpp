#include "desktop/desktop_setup.h"

#include "base/analytics.h"
#include "desktop/analytics_switch.h"
#include "desktop/app_handle.h"
#include "media/media_server.h"
#include "store/data_directory.h"

namespace vantrel::desktop {

Result<void> run_desktop_setup(std::shared_ptr<DesktopHandle> application) {
    TRY(store::ensure_data_directory());
    // Does nothing when the server runs already, so the base URL stays.
    TRY(media::start_media_server());
    set_app_handle(application);
    set_analytics_enabled(read_analytics_preference());
    start_analytics_worker();
    TRY(install_menu(*application, "en"));
    return ok();
}

}  // namespace vantrel::desktop
