/*
 * Decides which cloud service address the program uses and brings it into one normal form. A
 * candidate comes from the environment, the stored configuration or the built-in default, and each
 * passes through the same validation. That validation first parses the text by the rules of the
 * URL standard, then checks scheme, extra parts and host in turn. The order of the checks decides
 * which message the user sees.
 */
#include "online/cloud_address.h"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "base/env.h"
#include "base/files.h"
#include "base/unicode.h"
#include "store/data_directory.h"

namespace vantrel::online {

namespace {

constexpr std::string_view kDefaultAddress = VANTREL_CLOUD_DEFAULT_ADDRESS;
constexpr std::string_view kFormerAddress = VANTREL_CLOUD_FORMER_ADDRESS;

// Without the unsigned cast, bytes from 0x80 up could count as negative and be trimmed, damaging
// UTF-8 text.
bool is_c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Compares exactly, so the scheme must already be in lower case.
bool is_special_scheme(std::string_view scheme) {
    for (const std::string_view special : {"http", "https", "ws", "wss", "ftp", "file"})
        if (scheme == special) return true;
    return false;
}

// Changes A to Z only and ignores the locale.
std::string lower_ascii(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

// What the URL standard does to the text before parsing: surrounding
// controls and spaces trimmed, tabs and line breaks dropped, and after a
// special scheme any run of slashes or backslashes read as "//".
std::string standard_input_form(std::string_view text) {
    while (!text.empty() && is_c0_or_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_c0_or_space(text.back())) text.remove_suffix(1);
    std::string cleaned;
    for (const char c : text)
        if (c != '\t' && c != '\n' && c != '\r') cleaned.push_back(c);
    const std::size_t colon = cleaned.find(':');
    if (colon == std::string::npos || !is_special_scheme(lower_ascii(cleaned.substr(0, colon)))) return cleaned;
    std::size_t rest = colon + 1;
    while (rest < cleaned.size() && (cleaned[rest] == '/' || cleaned[rest] == '\\')) ++rest;
    return cleaned.substr(0, colon + 1) + "//" + cleaned.substr(rest);
}

// Parsed and normalised as the URL standard serialises it: scheme and host
// in lower case, dot segments resolved, an empty or default port dropped,
// an empty path of a special scheme written "/".
Result<boost::urls::url> parse_standard_url(std::string_view text) {
    // The parse result only refers to this string, so it must stay alive until the owning url is
    // built below.
    const std::string input = standard_input_form(text);
    const auto parsed = boost::urls::parse_uri(input);
    if (!parsed) return Error(parsed.error().message());
    boost::urls::url url(*parsed);
    // Brings the scheme to lower case, so the comparisons after it can be exact.
    url.normalize();
    if (is_special_scheme(url.scheme())) {
        if (!url.has_authority() || (url.encoded_host().empty() && url.scheme() != "file"))
            return Error("missing host");
        if (url.has_port()) {
            const std::string_view port = url.port();
            // The length is tested first, which keeps stoul within range. 65535 passes, while
            // 65536 and the six characters 000443 are refused.
            if (!port.empty() && (port.size() > 5 || std::stoul(std::string(port)) > 65535))
                return Error("port out of range");
            // The value -1 equals no port, so a port on another scheme is kept unless it is empty.
            const int default_port = url.scheme() == "https" ? 443 : url.scheme() == "http" ? 80 : -1;
            if (port.empty() || static_cast<int>(url.port_number()) == default_port) url.remove_port();
        }
    }
    if (is_special_scheme(url.scheme()) && url.encoded_path().empty()) {
        // Written out rather than set: Boost.URL 1.81 sets "/" after an
        // authority as "/./".
        std::string with_root = std::string(url.scheme()) + "://" + std::string(url.encoded_authority()) + "/";
        if (url.has_query()) with_root += "?" + std::string(url.encoded_query());
        if (url.has_fragment()) with_root += "#" + std::string(url.encoded_fragment());
        const auto reparsed = boost::urls::parse_uri(with_root);
        if (!reparsed) return Error(reparsed.error().message());
        return boost::urls::url(*reparsed);
    }
    return url;
}

// The IPv6 form has brackets because the encoded host keeps them.
bool is_local_host(std::string_view host) { return host == "localhost" || host == "127.0.0.1" || host == "[::1]"; }

int effective_port(const boost::urls::url& url) {
    if (url.has_port()) return url.port_number();
    return url.scheme() == "https" ? 443 : url.scheme() == "http" ? 80 : 0;
}

std::string default_host() {
    const auto parsed = boost::urls::parse_uri(kDefaultAddress);
    return parsed ? lower_ascii(parsed->encoded_host()) : std::string();
}

}  // namespace

std::string_view default_cloud_address() { return kDefaultAddress; }
std::string_view former_cloud_address() { return kFormerAddress; }

// Works on the parsed form, so spelling differences such as upper case or ":443" are gone before
// the checks.
Result<std::string> validate_cloud_url(std::string_view text) {
    auto parsed = parse_standard_url(text);
    if (!parsed.ok()) return std::move(parsed).error().wrap("云服务地址无效");
    const boost::urls::url& url = parsed.value();
    const std::string host(url.encoded_host());
    const bool local = is_local_host(host);
    // Plain HTTP on a local host passes here, but the last check still demands HTTPS and the
    // default host.
    if (!(url.scheme() == "https" || (url.scheme() == "http" && local)))
        return Error("云服务需要 HTTPS；本机开发可使用 HTTP");
    // The parser writes an empty path as "/", so an address typed without a final slash passes
    // too.
    if (url.has_userinfo() || url.has_query() || url.has_fragment() || url.encoded_path() != "/")
        return Error("请填写云服务根地址");
    if (url.scheme() != "https" || host != default_host() || effective_port(url) != 443)
        return Error("模型服务仅支持 Vantrel 官网；本地后台仅用于开发测试");
    std::string normal(url.buffer());
    while (normal.ends_with('/')) normal.pop_back();
    return normal;
}

Result<std::string> resolve_cloud_base_url() {
    const std::filesystem::path config = store::resolve_data_directory() / "cloud.json";
    // A file that cannot be read counts as an empty object, which leads to the default address.
    const Json stored = read_json_file(config).value_or(Json::object());
    std::string candidate(kDefaultAddress);
    // A variable that is not valid UTF-8 is passed over, and the stored address is tried instead.
    if (const auto variable = env_var("VANTREL_CLOUD_URL"); variable && is_valid_utf8(*variable)) {
        candidate = *variable;
    } else if (const std::string* url = json_string_member(stored, "url")) {
        // Compared exactly as stored, before any normalising.
        if (*url != kFormerAddress) candidate = *url;
    }
    return validate_cloud_url(candidate);
}

}  // namespace vantrel::online
