#include "base/strip_project_history.h"

namespace vantrel {
namespace {

bool looks_like_project_document(const Json& object) {
    const Json* revision = json_member(object, "revision");
    const Json* timeline = json_member(object, "timeline");
    return revision && revision->is_number() && timeline && timeline->is_object() &&
           json_string_member(object, "id") != nullptr;
}

void strip_in_place(Json& value) {
    if (value.is_array()) {
        for (Json& element : value) strip_in_place(element);
    } else if (value.is_object()) {
        // Erasing keeps the order of the remaining members, unlike the
        // swap-remove of stored documents: this copy is only ever shown.
        if (looks_like_project_document(value)) value.erase("history");
        for (auto& [key, member] : value.items()) strip_in_place(member);
    }
}

}  // namespace

Json strip_project_history(Json value) {
    strip_in_place(value);
    return value;
}

}  // namespace vantrel
