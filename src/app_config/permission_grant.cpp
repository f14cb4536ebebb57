/*
 * Turns a capability's permission references into allowed and denied command keys, then decides
 * single calls against them. resolve_capability follows the references through the catalogue,
 * default sets included, and gives each resulting key an entry with the capability's window and
 * web-view patterns. check_builtin_command tests the invoke key, the program's own commands,
 * denials and allowances in that order, so a denial that applies to the caller outweighs an
 * allowance.
 */
#include "app_config/permission_grant.h"

#include <fnmatch.h>

#include <algorithm>
#include <set>

#include "app_config/application_config.h"

namespace vantrel::app_config {
namespace {

struct Resolution {
    const PermissionCatalogue& catalogue;
    std::set<std::string> commands_allowed;
    std::set<std::string> commands_denied;
    std::set<std::string> visited;
};

std::string command_key(std::string_view manifest, std::string_view command) {
    const std::string_view component = manifest.starts_with("core:") ? manifest.substr(5) : manifest;
    return "plugin:" + std::string(component) + "|" + std::string(command);
}

// `reference` is "<manifest>:<identifier>"; the identifier names a
// permission or, as "default", the manifest's default set.
Result<void> resolve_reference(Resolution& resolution, const std::string& reference) {
    // A reference met before counts as done, which keeps default sets that name each other from
    // recursing without end.
    if (!resolution.visited.insert(reference).second) return ok();
    // Split at the last colon, because a manifest key can hold one itself:
    // "core:window:allow-start-dragging" gives "core:window" and "allow-start-dragging".
    const auto colon = reference.rfind(':');
    const auto unknown = Error("unknown permission " + reference);
    if (colon == std::string::npos) return unknown;
    const auto manifest = resolution.catalogue.find(reference.substr(0, colon));
    if (manifest == resolution.catalogue.end()) return unknown;
    const std::string identifier = reference.substr(colon + 1);

    if (const auto permission = manifest->second.permissions.find(identifier);
        permission != manifest->second.permissions.end()) {
        for (const auto& command : permission->second.commands_allowed)
            resolution.commands_allowed.insert(command_key(manifest->first, command));
        for (const auto& command : permission->second.commands_denied)
            resolution.commands_denied.insert(command_key(manifest->first, command));
        return ok();
    }
    // A permission that is itself named "default" has been taken above and hides the set.
    if (identifier != "default" || !manifest->second.default_set) return unknown;
    for (const auto& member : manifest->second.default_set->permissions) {
        // A member without a colon belongs to this manifest, so "allow-start-dragging" in
        // "core:window" becomes "core:window:allow-start-dragging"; one with a colon is already a
        // full reference.
        const std::string qualified = member.find(':') == std::string::npos ? manifest->first + ":" + member : member;
        TRY(resolve_reference(resolution, qualified));
    }
    return ok();
}

bool matches_any(const std::vector<std::string>& patterns, std::string_view label) {
    // fnmatch needs a null-terminated string, which a string_view does not promise.
    const std::string text(label);
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return ::fnmatch(pattern.c_str(), text.c_str(), 0) == 0; });
}

const GrantEntry* admitting_entry(const std::vector<GrantEntry>& entries, const BuiltinCommandCall& call) {
    if (call.origin != app_page_origin) return nullptr;
    // One matching label is enough, and an entry whose two pattern lists are both empty admits no
    // call.
    for (const auto& entry : entries)
        if (matches_any(entry.windows, call.window_label) || matches_any(entry.webviews, call.webview_label))
            return &entry;
    return nullptr;
}

}  // namespace

Capability main_window_capability() {
    return {
        .identifier = "default",
        .windows = {std::string(main_window_label)},
        .permissions = {"core:default", "core:window:allow-start-dragging", "core:window:allow-toggle-maximize"},
    };
}

Result<ResolvedGrant> resolve_capability(const PermissionCatalogue& catalogue, const Capability& capability) {
    Resolution resolution{.catalogue = catalogue};
    for (const auto& reference : capability.permissions) TRY(resolve_reference(resolution, reference));
    const GrantEntry entry{.windows = capability.windows, .webviews = capability.webviews};
    ResolvedGrant grant;
    for (const auto& key : resolution.commands_allowed) grant.allowed_commands[key].push_back(entry);
    for (const auto& key : resolution.commands_denied) grant.denied_commands[key].push_back(entry);
    return grant;
}

bool is_own_command(std::string_view command) noexcept {
    return command == "native_call" || command == "agent_subscribe" || command == "agent_unsubscribe";
}

Result<const GrantEntry*> check_builtin_command(const ResolvedGrant& grant, std::string_view page_invoke_key,
                                                const BuiltinCommandCall& call) {
    // An empty page key refuses every call; compared alone, it would match a call that sent an
    // empty key.
    if (page_invoke_key.empty() || call.invoke_key != page_invoke_key)
        return Error(std::string(call.command) + " refused: the invoke key does not match");
    // Null here is a success, so callers must test the Result before they use the pointer.
    if (is_own_command(call.command)) return nullptr;

    const Error refused(std::string(call.command) + " not allowed by ACL");
    const std::string key(call.command);
    // A denial counts only if one of its entries matches this caller; otherwise the allowances
    // still decide.
    if (const auto denied = grant.denied_commands.find(key);
        denied != grant.denied_commands.end() && admitting_entry(denied->second, call) != nullptr)
        return refused;
    const auto allowed = grant.allowed_commands.find(key);
    if (allowed == grant.allowed_commands.end()) return refused;
    const GrantEntry* entry = admitting_entry(allowed->second, call);
    if (entry == nullptr) return refused;
    return entry;
}

}  // namespace vantrel::app_config
