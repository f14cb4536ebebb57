/*
 * Edits the clips array of a timeline in place by running add, remove and update operations one
 * after another. Each operation works on what the earlier ones left, so a clip added first can be
 * updated later in the same list. An error ends the run without undoing the edits made before it.
 */
#include "cli/timeline_operations.h"

#include <algorithm>
#include <array>

#include "base/json_fields.h"

namespace vantrel::cli {
namespace {

constexpr std::size_t kMaxTimelineOperations = 1000;

// The id is not patchable, so an update cannot change what find_target_clip matches on.
constexpr std::array<std::string_view, 13> kPatchableClipFields = {
    "assetId", "trackId", "label", "at", "in", "out", "enabled", "gain", "x", "y", "scale", "fadeIn", "fadeOut"};

Result<Json::iterator> find_target_clip(Json& clips, const Json& operation) {
    const std::string_view clip_id = TRY(require_string_field(operation, "clipId"));
    auto target = std::find_if(clips.begin(), clips.end(), [&](const Json& clip) {
        const std::string* id = json_string_member(clip, "id");
        return id && *id == clip_id;
    });
    if (target == clips.end()) return Error("Clip does not exist");
    return target;
}

Result<void> apply_operation(Json& clips, const Json& operation) {
    const std::string* op = json_string_member(operation, "op");
    if (!op) return Error("Each operation requires op: add, update or remove");
    if (*op == "add") {
        const Json* clip = json_member(operation, "clip");
        if (!clip || !clip->is_object()) return Error("add requires clip");
        // The clip goes in as given; where two clips share an id, later operations act on the
        // first.
        clips.push_back(*clip);
        return ok();
    }
    if (*op == "remove") {
        clips.erase(TRY(find_target_clip(clips, operation)));
        return ok();
    }
    if (*op == "update") {
        Json& target = *TRY(find_target_clip(clips, operation));
        const Json* patch = json_member(operation, "patch");
        if (!patch || !patch->is_object()) return Error("update requires patch");
        // A field is written as soon as its name passes, so a patch of at followed by id has
        // already changed at when id is refused. Value types are not checked here.
        for (const auto& [field, value] : patch->items()) {
            if (std::find(kPatchableClipFields.begin(), kPatchableClipFields.end(), field) ==
                kPatchableClipFields.end())
                return Error("Cannot patch clip field " + field);
            target[field] = value;
        }
        return ok();
    }
    return Error("Unknown timeline operation");
}

}  // namespace

Result<void> apply_timeline_operations(Json& timeline, const Json& operations) {
    if (!operations.is_array() || operations.empty() || operations.size() > kMaxTimelineOperations)
        return Error("Expected 1..1000 timeline operations");
    Json* clips = json_member(timeline, "clips");
    if (!clips || !clips->is_array()) return Error("Timeline clips are missing");
    for (const Json& operation : operations) TRY(apply_operation(*clips, operation));
    return ok();
}

}  // namespace vantrel::cli
