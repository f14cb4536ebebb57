/*
 * Checks a provider's credentials from the arguments and stores or removes each in the keychain.
 * The provider must be known and need an API key; then each kind present is validated and written
 * before the next is looked at.
 */
#include "online/configure_stock_provider.h"

#include <array>
#include <string>

#include "base/json_fields.h"
#include "base/unicode.h"
#include "online/stock_credentials.h"
#include "online/stock_keychain.h"
#include "online/stock_provider_list.h"
#include "online/stock_providers.h"

namespace vantrel::online {
namespace {

constexpr std::size_t kMaxCredentialBytes = 8192;

bool is_control_character(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

Result<std::string> credential_text(const Json& value) {
    if (!value.is_string()) return Error("凭据必须是字符串");
    const std::string_view text = trim_white_space(value.get_ref<const std::string&>());
    // Counted in bytes after trimming, so surrounding white space does not use up the limit.
    if (text.size() > kMaxCredentialBytes) return Error("凭据格式无效");
    // next_scalar moves offset past the character it reads. A line break inside the text is
    // refused, while one at its end has already been trimmed.
    for (std::size_t offset = 0; offset < text.size();)
        if (is_control_character(next_scalar(text, offset))) return Error("凭据格式无效");
    return std::string(text);
}

Result<void> configure_credential(const StockProvider& provider, std::string_view kind, const Json& value) {
    if (kind == kAccessToken && !provider.takes_access_token) return Error("此平台不支持 accessToken 配置");
    const std::string text = TRY(credential_text(value));
    const std::string account = stock_credential_account(provider.id, kind);
    // A text of white space alone is empty after trimming and so removes the item.
    if (text.empty()) return remove_keychain_credential(account);
    return store_keychain_credential(account, text);
}

}  // namespace

Result<Json> configureStockProvider(const Json& args) {
    const std::string_view id = TRY(require_string_field(args, "provider"));
    const StockProvider* provider = find_stock_provider(id);
    if (!provider || !provider->requires_api_key) return Error("此平台无需配置凭据");
    for (const std::string_view kind : std::array{kApiKey, kAccessToken}) {
        // A null member counts as present and fails as a non-text.
        if (const Json* value = json_member(args, kind)) TRY(configure_credential(*provider, kind, *value));
    }
    return list_stock_providers();
}

}  // namespace vantrel::online
