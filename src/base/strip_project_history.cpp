#include "base/strip_project_history.h"

namespace vantrel {
namespace {

bool looks_like_project_document(const Json& object) {
    const Json* revision = json_member(object, "revision");
    const Json* timeline = json_member(object, "timeline");
    return revision && revision->is_number() && timeline && timeline->is_object() &&
           json_string_member(object, "id") != nullptr;
}

template <typename Change>
void change_documents_in_place(Json& value, const Change& change) {
    if (value.is_array()) {
        for (Json& element : value) change_documents_in_place(element, change);
    } else if (value.is_object()) {
        if (looks_like_project_document(value)) change(value);
        for (auto& [key, member] : value.items()) change_documents_in_place(member, change);
    }
}

}  // namespace

Json strip_project_history(Json value) {
    // Erasing keeps the order of the remaining members, unlike the
    // swap-remove of stored documents: this copy is only ever shown.
    change_documents_in_place(value, [](Json& document) { document.erase("history"); });
    return value;
}

void replace_history_with_can_undo(Json& document) {
    const Json* history = json_member(document, "history");
    const bool can_undo = history && history->is_array() && !history->empty();
    document.erase("history");
    document["canUndo"] = can_undo;
}

Json project_history_as_can_undo(Json value) {
    // A document without a history (the listing's summaries) keeps the "canUndo" it has.
    change_documents_in_place(value, [](Json& document) {
        if (document.contains("history")) replace_history_with_can_undo(document);
    });
    return value;
}

}  // namespace vantrel
