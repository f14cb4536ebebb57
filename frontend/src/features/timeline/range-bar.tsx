// The marked range with what can be done with it.
import { formatClock } from "../../bridge/media-url";
import { translate } from "../../language/language";
import { CloseButton } from "../../ui/close-button";
import type { TimelineEditorModel } from "./use-timeline-editor";

export function RangeBar({ model }: { model: TimelineEditorModel }) {
    const { range, edits, props } = model;
    const disabled = props.busy || !range.usable;
    return (
        <div className="timeline-range" role="group" aria-label={translate("导出选区")}>
            <span className="timeline-range__times">
                {translate("入点 ")}
                {formatClock(range.in)}
                {translate(" — 出点 ")}
                {formatClock(range.out)}
            </span>
            <button type="button" className="timeline-tool--text" disabled={disabled} onClick={edits.keep}>
                {translate("保留选区")}
            </button>
            <button
                type="button"
                className="timeline-tool--text"
                data-hint={translate("只导出入点到出点之间的内容")}
                aria-description={translate("只导出入点到出点之间的内容")}
                disabled={disabled}
                onClick={edits.exportRange}
            >
                {translate("导出选区")}
            </button>
            <CloseButton title="清除入出点 (Esc)" onClick={edits.clearMarks} />
        </div>
    );
}
