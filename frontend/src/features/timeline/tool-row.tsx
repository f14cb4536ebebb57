// The row of edit buttons and the zoom controls above the lanes.
import { useLayoutEffect, useRef } from "react";
import { translate } from "../../language/language";
import { splitOffset } from "./edits/split-clip";
import { ToolButton } from "./tool-button";
import type { TimelineEditorModel } from "./use-timeline-editor";
import { ZoomControls, type ZoomActions } from "./zoom-controls";

interface ToolRowProps {
    model: TimelineEditorModel;
    zoom: number;
    onZoom: (zoom: number) => void;
    onFit: () => void;
    onShortcuts: () => void;
}

export function ToolRow({ model, zoom, onZoom, onFit, onShortcuts }: ToolRowProps) {
    const { props, primary, edits, snapping, setSnapping, fps } = model;
    const busy = props.busy;
    const canSplit = primary !== undefined && splitOffset(props.timeline, primary.id, props.time) !== undefined;
    const hasSelection = props.selectedClipIds.length > 0 || props.selectedClipId !== "" || model.captionSelection.length > 0;
    const zoomActions = useRef<ZoomActions>({ onZoom, onFit });
    useLayoutEffect(() => {
        zoomActions.current = { onZoom, onFit };
    });
    return (
        <div className="timeline-tools" role="toolbar" aria-label={translate("时间轴")}>
            <ToolButton label="撤销" icon="undo" disabled={!props.canUndo || busy} onClick={props.onUndo} />
            {model.primaryIsGraphic && primary && (
                <button
                    type="button"
                    className="timeline-tool timeline-tool--text"
                    data-hint={translate("编辑 MG 动画")}
                    aria-description={translate("编辑 MG 动画")}
                    onClick={() => props.onEditGraphic(primary.assetId)}
                >
                    {translate("编辑动画")}
                </button>
            )}
            <ToolButton label="在播放头分割" icon="scissors" disabled={!canSplit || busy} onClick={edits.split} />
            <ToolButton label="删除所选素材" icon="trash" disabled={!hasSelection || busy} onClick={edits.deleteSelection} />
            <ToolButton label="快捷键说明" icon="keyboard" onClick={onShortcuts} />
            <button type="button" className="timeline-tool timeline-tool--text" aria-pressed={snapping} onClick={() => setSnapping(!snapping)}>
                {translate("吸附")}
            </button>
            <span className="flex-1" />
            <ZoomControls zoom={zoom} fps={fps} actions={zoomActions} />
        </div>
    );
}
