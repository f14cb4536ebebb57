/*
 * Assembles the record the shell starts from. The steps that can fail, which are the version, the
 * development address and the permission grant, come first, so the caller gets either a complete
 * context or an error.
 */
#include "app_config/application_context.h"

#include <boost/url/parse.hpp>

namespace vantrel::app_config {
namespace {

constexpr unsigned icon_side = 128;

// Nothing is copied: the view points into the span's bytes, which must outlive it.
std::string_view as_text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

Result<ApplicationContext> build_application_context(AssetTable assets) {
    ApplicationConfig config = application_config();
    SemanticVersion version = TRY(parse_semantic_version(config.version));
    // Only the form is tested, and the configuration keeps the text. An absolute URI needs a
    // scheme and has no fragment.
    if (!boost::urls::parse_absolute_uri(config.build.dev_url))
        return Error("the development address is not a URL: " + config.build.dev_url);
    PermissionCatalogue catalogue = webview_permission_catalogue();
    // Resolved while the catalogue is still here; the return below moves it into the context.
    ResolvedGrant grant = TRY(resolve_capability(catalogue, main_window_capability()));
    return ApplicationContext{
        .config = std::move(config),
        .assets = EmbeddedAssetStore(assets),
        .default_window_icon = {.width = icon_side, .height = icon_side, .rgba = default_window_icon_rgba()},
        .package = {.name = std::string(product_name), .version = std::move(version), .package_name = "vantrel"},
        .permissions = {.catalogue = std::move(catalogue), .grant = std::move(grant)},
        .page_scripts = {as_text(shell_page_interface_script())},
    };
}

}  // namespace vantrel::app_config
