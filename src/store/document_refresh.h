#pragma once
// What a change to a project document brings along: the parts an export
// renders (compared before and after to decide the render revision), the
// tracks a change emptied, and the first-schema fields kept as mirrors of
// the timeline for older readers.

#include "base/json.h"

namespace vantrel::store {

// {assets used by the timeline, timeline}: what an export would render.
Json render_projection(const Json& document);

// The members a render projection is made of, copied once before a change,
// so that the projections before and after can be compared without building
// either.
struct RenderInputs {
    Json assets;
    Json timeline;
};
RenderInputs copy_render_inputs(const Json& document);

// Whether `document` has the render projection that `before` had.
bool renders_as_before(const Json& document, const RenderInputs& before);

// Removes tracks that lost all their clips in this change and tracks without
// a text id; keeps one fallback track when none would be left.
void prune_tracks(Json& timeline, const Json& previous_timeline);

// `segments` from the timeline when single-source, else []; `media` as a copy
// of the first asset, else the default record.
void sync_legacy_fields(Json& document);

}  // namespace vantrel::store
