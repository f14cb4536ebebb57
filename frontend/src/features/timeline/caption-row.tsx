// The caption row: its head and the captions that start within the timeline.
import { formatClock } from "../../bridge/media-url";
import { translate } from "../../language/language";
import type { Caption } from "../../model/timeline";
import { Icon } from "../../ui/icon";
import { EditableName } from "./editable-name";

interface CaptionHeadProps {
    name: string | undefined;
    showCaptions: boolean;
    busy: boolean;
    onRename: (name: string) => void;
    onToggleCaptions: () => void;
}

export function CaptionHead({ name, showCaptions, busy, onRename, onToggleCaptions }: CaptionHeadProps) {
    const toggle = translate(showCaptions ? "隐藏字幕" : "显示字幕");
    return (
        <div className="timeline-head">
            <EditableName name={name ?? translate("字幕")} fieldLabel="字幕轨道名称" title="点击重命名字幕轨道" disabled={busy} onRename={onRename} />
            <div className="timeline-head__buttons">
                <button type="button" title={toggle} aria-label={toggle} aria-pressed={!showCaptions} onClick={onToggleCaptions}>
                    <Icon name={showCaptions ? "eye" : "eye-off"} size={14} />
                </button>
            </div>
        </div>
    );
}

interface CaptionLaneProps {
    captions: readonly Caption[];
    duration: number;
    zoom: number;
    selected: readonly string[];
}

export function CaptionLane({ captions, duration, zoom, selected }: CaptionLaneProps) {
    const chosen = new Set(selected);
    return (
        <div className="timeline-lane timeline-lane--captions" data-lane="">
            {captions
                .filter((caption) => caption.start < duration)
                .map((caption) => (
                    <div
                        key={caption.id}
                        className={chosen.has(caption.id) ? "timeline-caption is-selected" : "timeline-caption"}
                        data-caption-id={caption.id}
                        style={{ left: caption.start * zoom, width: Math.max(3, (caption.end - caption.start) * zoom) }}
                        title={`${caption.text} · ${formatClock(caption.start)}`}
                    >
                        <span className="truncate">{caption.text}</span>
                    </div>
                ))}
        </div>
    );
}
