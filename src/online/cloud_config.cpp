/*
 * Validates a cloud address, creates the data directory if needed and then writes the normal form
 * to the configuration.
 */
#include "online/cloud_config.h"

#include "base/files.h"
#include "online/cloud_address.h"
#include "online/cloud_credentials.h"
#include "store/data_directory.h"

namespace vantrel::online {

Result<Json> configureCloud(std::string_view url) {
    const std::string base_url = TRY(validate_cloud_url(url));
    TRY(store::ensure_data_directory());
    TRY(write_json_atomically(store::resolve_data_directory() / "cloud.json", Json{{"url", base_url}}));
    Json answer = Json::object();
    answer["url"] = base_url;
    // A failed token lookup only makes this false; the address stays stored.
    answer["connected"] = require_cloud_token(base_url).ok();
    return answer;
}

}  // namespace vantrel::online
