// The zoom buttons and slider at the right of the tool row. They draw from
// the zoom alone: the row above them follows the playhead, and a range
// input that React updates has its type and name written again each time.
import { memo, type RefObject } from "react";
import { translate } from "../../language/language";
import { sliderPosition, zoomAtSlider, zoomStep, zoomValueText } from "./edits/view-scale";
import { ToolButton } from "./tool-button";

export interface ZoomActions {
    onZoom: (zoom: number) => void;
    onFit: () => void;
}

interface ZoomControlsProps {
    zoom: number;
    fps: number;
    /** The latest handlers, read when used, so that new ones do not draw the controls again. */
    actions: RefObject<ZoomActions>;
}

export const ZoomControls = memo(function ZoomControls({ zoom, fps, actions }: ZoomControlsProps) {
    const zoomTo = (next: number) => actions.current.onZoom(next);
    return (
        <>
            <ToolButton label="缩小时间轴" icon="minus" onClick={() => zoomTo(zoom / zoomStep)} />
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
                onChange={(event) => zoomTo(zoomAtSlider(Number(event.target.value)))}
            />
            <ToolButton label="放大时间轴" icon="plus" onClick={() => zoomTo(zoom * zoomStep)} />
            <ToolButton label="适应整个时间轴" icon="fit" onClick={() => actions.current.onFit()} />
        </>
    );
});
