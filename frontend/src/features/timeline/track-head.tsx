// The head of a track row: its name, visibility, sound and delete buttons.
import { translate } from "../../language/language";
import type { Track } from "../../model/timeline";
import { Icon } from "../../ui/icon";
import { EditableName } from "./editable-name";

interface TrackHeadProps {
    track: Track;
    busy: boolean;
    onRename: (name: string) => void;
    onToggle: (flag: "enabled" | "muted") => void;
    onDelete: () => void;
}

export function TrackHead({ track, busy, onRename, onToggle, onDelete }: TrackHeadProps) {
    const name = track.name ?? "";
    const hidden = track.enabled === false;
    const muted = track.muted === true;
    return (
        <div className="timeline-head">
            <EditableName
                name={name}
                suffix={hidden ? translate(" · 隐藏") : ""}
                fieldLabel="轨道名称"
                title="点击重命名"
                disabled={busy}
                onRename={onRename}
            />
            <div className="timeline-head__buttons">
                <button
                    type="button"
                    data-hint={translate(hidden ? "显示轨道" : "隐藏轨道")}
                    aria-label={translate(hidden ? "显示轨道" : "隐藏轨道")}
                    aria-pressed={hidden}
                    disabled={busy}
                    onClick={() => onToggle("enabled")}
                >
                    <Icon name={hidden ? "eye-off" : "eye"} size={14} />
                </button>
                <button
                    type="button"
                    data-hint={translate(muted ? "开启轨道声音" : "静音轨道")}
                    aria-label={translate(muted ? "开启轨道声音" : "静音轨道")}
                    aria-pressed={muted}
                    disabled={busy}
                    onClick={() => onToggle("muted")}
                >
                    <Icon name={muted ? "volume-off" : "volume"} size={14} />
                </button>
                <button type="button" data-hint={`删除轨道 ${name}`} aria-label={`删除轨道 ${name}`} disabled={busy} onClick={onDelete}>
                    <Icon name="trash" size={14} />
                </button>
            </div>
        </div>
    );
}
