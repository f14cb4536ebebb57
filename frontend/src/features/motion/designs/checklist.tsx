// A checklist: rows uncovered one by one, the tick of each checked row drawn
// after its row appears; unchecked rows stay muted with an empty box.
import type { DesignFrame } from "../design-frame";
import { Entrance, Panel, TextBox, typedShare } from "../frame-parts";
import { num } from "../svg-numbers";
import { DrawnPath, PanelHead } from "./design-kit";
import { rowLayout } from "./item-rows";

export function ChecklistDesign({ frame }: { frame: DesignFrame }) {
    const { params, palette } = frame;
    const { rowTop, gap, size } = rowLayout(frame);
    const box = Math.min(40, gap * 0.5) * (frame.tall ? 1.2 : 1);
    return (
        <g data-design="checklist">
            <Entrance frame={frame} name="panel" progress={frame.progress(0)}>
                <Panel frame={frame} />
            </Entrance>
            <PanelHead frame={frame} />
            {params.items.map((item, index) => {
                const cy = rowTop(index) + gap / 2;
                const tick = frame.progress(1 + index, params.motion.enterDuration * 0.6);
                return (
                    <Entrance key={index} frame={frame} name={`check-${index}`} progress={frame.progress(1 + index)}>
                        <g data-item={index}>
                            <rect
                                x={120}
                                y={num(cy - box / 2)}
                                width={num(box)}
                                height={num(box)}
                                rx={6}
                                fill={item.checked ? params.accent : "none"}
                                fillOpacity={item.checked ? num(0.25 + 0.75 * tick) : 1}
                                stroke={item.checked ? params.accent : palette.muted}
                                strokeWidth={3}
                            />
                            {item.checked && (
                                <DrawnPath
                                    d={`M ${num(120 + box * 0.22)} ${num(cy)} L ${num(120 + box * 0.42)} ${num(cy + box * 0.22)} L ${num(120 + box * 0.8)} ${num(cy - box * 0.24)}`}
                                    share={tick}
                                    stroke="#182625"
                                    width={5}
                                />
                            )}
                            <TextBox
                                text={item.detail ? `${item.label}  ${item.detail}` : item.label}
                                x={num(140 + box)}
                                y={cy + size * 0.35}
                                width={num(920 - box)}
                                size={size}
                                weight={item.checked ? 650 : 500}
                                fill={item.checked ? palette.ink : palette.muted}
                                maxLines={1}
                                typed={typedShare(frame, 1 + index)}
                            />
                            {index < params.items.length - 1 && (
                                <line x1={120} x2={1080} y1={num(rowTop(index + 1))} y2={num(rowTop(index + 1))} stroke={palette.line} strokeWidth={1} />
                            )}
                        </g>
                    </Entrance>
                );
            })}
        </g>
    );
}
