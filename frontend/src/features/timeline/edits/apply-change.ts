// The last step of every timeline edit: tracks this change emptied go, and
// the result must pass the store's limits before it is sent.
import type { Asset } from "../../../model/asset";
import type { Timeline } from "../../../model/timeline";
import { checkTimeline, type TimelineCheck } from "../../../model/timeline-check";
import { dropEmptiedTracks } from "./track-edits";

/** `next` as it is sent in place of `before`, or the message that refuses it. */
export function applyTimelineChange(before: Timeline, next: Timeline, assets: readonly Asset[]): TimelineCheck {
    return checkTimeline(dropEmptiedTracks(before, next), assets);
}
