// The row of edit buttons and the zoom controls above the lanes.
import { translate } from "../../language/language";
import { Icon, type IconName } from "../../ui/icon";
import { splitOffset } from "./edits/split-clip";
import { sliderPosition, zoomAtSlider, zoomStep, zoomValueText } from "./edits/view-scale";
import type { TimelineEditorModel } from "./use-timeline-editor";

interface ToolRowProps {
    model: TimelineEditorModel;
    zoom: number;
    onZoom: (zoom: number) => void;
    onFit: () => void;
    onShortcuts: () => void;
}

function ToolButton({ label, icon, disabled, onClick }: { label: string; icon: IconName; disabled?: boolean; onClick: () => void }) {
    return (
        <button type="button" className="timeline-tool" data-hint={translate(label)} aria-label={translate(label)} disabled={disabled} onClick={onClick}>
            <Icon name={icon} />
        </button>
    );
}

export function ToolRow({ model, zoom, onZoom, onFit, onShortcuts }: ToolRowProps) {
    const { props, primary, edits, snapping, setSnapping, fps } = model;
    const busy = props.busy;
    const canSplit = primary !== undefined && splitOffset(props.timeline, primary.id, props.time) !== undefined;
    const hasSelection = props.selectedClipIds.length > 0 || props.selectedClipId !== "" || model.captionSelection.length > 0;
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
            <ToolButton label="缩小时间轴" icon="minus" onClick={() => onZoom(zoom / zoomStep)} />
            <input
                type="range"
                className="timeline-zoom"
                min={0}
                max={100}
                step={1}
                value={sliderPosition(zoom)}
                data-hint={translate("拖动调整缩放；高倍率下 f 表示帧")}
                aria-description={translate("拖动调整缩放；高倍率下 f 表示帧")}
                aria-label={translate("时间轴缩放")}
                aria-valuetext={zoomValueText(zoom, fps)}
                onChange={(event) => onZoom(zoomAtSlider(Number(event.target.value)))}
            />
            <ToolButton label="放大时间轴" icon="plus" onClick={() => onZoom(zoom * zoomStep)} />
            <ToolButton label="适应整个时间轴" icon="fit" onClick={onFit} />
        </div>
    );
}
