/*
 * Applies one patch level per call and recurses into members.
 */
#include "graphics/merge_patch.h"

#include <string_view>

namespace vantrel::graphics {

Result<void> apply_merge_patch(Json& target, const Json& patch) {
    if (!patch.is_object()) {
        target = patch;
        return {};
    }
    if (!target.is_object()) target = Json::object();
    for (const auto& [key, value] : patch.items()) {
        if (key == "__proto__" || key == "constructor" || key == "prototype") return Error("无效参数字段");
        if (value.is_null()) {
            json_remove_member(target, key);
            continue;
        }
        Json* member = json_member(target, key);
        // Starting from null lets the recursion build the member: {"a":{"b":null}} merged into {}
        // gives {"a":{}}, without the null.
        if (!member) member = &(target[key] = nullptr);
        TRY(apply_merge_patch(*member, value));
    }
    return {};
}

}  // namespace vantrel::graphics
