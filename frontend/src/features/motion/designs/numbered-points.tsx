// Points in round numbered badges, each row entering after the one before.
import type { DesignFrame } from "../design-frame";
import { Entrance, Panel, TextBox, typedShare } from "../frame-parts";
import { num, pictureFont } from "../svg-numbers";
import { PanelHead } from "./design-kit";
import { rowLayout } from "./item-rows";

export function NumberedPointsDesign({ frame }: { frame: DesignFrame }) {
    const { params, palette } = frame;
    const { rowTop, gap, size } = rowLayout(frame);
    const radius = Math.min(30, gap * 0.32) * (frame.tall ? 1.25 : 1);
    return (
        <g data-design="numbered-points">
            <Entrance frame={frame} name="panel" progress={frame.progress(0)}>
                <Panel frame={frame} />
            </Entrance>
            <PanelHead frame={frame} />
            {params.items.map((item, index) => {
                const cy = rowTop(index) + gap / 2;
                const badge = frame.progress(1 + index);
                const textX = 150 + radius * 2;
                const single = !item.detail || gap < size * 2.6;
                return (
                    <Entrance key={index} frame={frame} name={`point-${index}`} progress={frame.progress(1 + index, 0.1)} pivot={[150, cy]}>
                        <g data-item={index}>
                            <circle cx={120 + radius} cy={num(cy)} r={num(radius * (0.6 + 0.4 * badge))} fill={params.accent} />
                            <text
                                x={120 + radius}
                                y={num(cy + radius * 0.36)}
                                textAnchor="middle"
                                fontSize={num(radius)}
                                fontWeight={800}
                                fill="#182625"
                                {...pictureFont}
                            >
                                {index + 1}
                            </text>
                            <TextBox
                                text={single && item.detail ? `${item.label}  ${item.detail}` : item.label}
                                x={textX}
                                y={single ? cy + size * 0.35 : cy - size * 0.15}
                                width={1060 - textX}
                                size={size}
                                weight={650}
                                fill={palette.ink}
                                maxLines={1}
                                typed={typedShare(frame, 1 + index)}
                            />
                            {!single && (
                                <TextBox
                                    text={item.detail}
                                    x={textX}
                                    y={cy + size * 1.05}
                                    width={1060 - textX}
                                    size={size * 0.78}
                                    fill={palette.muted}
                                    maxLines={1}
                                />
                            )}
                        </g>
                    </Entrance>
                );
            })}
        </g>
    );
}
