// Steps along a line. Flow steps light their nodes one by one with the
// connections drawn between; the milestones draw the time axis first and
// let each event float up beside its mark. Wide pictures run across, tall
// ones down.
import { panelBox, type DesignFrame } from "../design-frame";
import { Entrance, Panel, TextBox, typedShare } from "../frame-parts";
import { num, pictureFont } from "../svg-numbers";
import { contentTop, DrawnPath, PanelHead, textScale } from "./design-kit";

export function StepsDesign({ frame }: { frame: DesignFrame }) {
    const { params, palette, template } = frame;
    const milestones = template.id === "timeline-milestones";
    const { top, height } = panelBox(frame);
    const items = params.items;
    const count = items.length;
    const scale = textScale(frame);
    const first = contentTop(frame, false);
    const axis = frame.progress(0, 0.2, params.motion.enterDuration * (milestones ? 1.6 : 0.8) + count * params.motion.stagger);
    const radius = (milestones ? 14 : 30) * scale;
    if (frame.tall) {
        const step = (top + height - 60 - first) / count;
        const x = 190;
        const y = (i: number) => first + step * (i + 0.5);
        return (
            <g data-design={template.id}>
                <Entrance frame={frame} name="panel" progress={frame.progress(0)}>
                    <Panel frame={frame} />
                </Entrance>
                <PanelHead frame={frame} subtitle={false} />
                <DrawnPath
                    d={`M ${x} ${num(y(0))} L ${x} ${num(y(count - 1))}`}
                    share={axis}
                    stroke={milestones ? params.accent : palette.line}
                    width={milestones ? 6 : 4}
                />
                {items.map((_, index) => (
                    <Step
                        key={index}
                        frame={frame}
                        index={index}
                        cx={x}
                        cy={y(index)}
                        radius={radius}
                        textX={x + 70}
                        textY={y(index) - 6 * scale}
                        textWidth={1060 - x - 70}
                        milestones={milestones}
                    />
                ))}
            </g>
        );
    }
    const slot = 960 / count;
    const cy = first + (top + height - first) * (milestones ? 0.42 : 0.36);
    const cx = (i: number) => 120 + slot * (i + 0.5);
    return (
        <g data-design={template.id}>
            <Entrance frame={frame} name="panel" progress={frame.progress(0)}>
                <Panel frame={frame} />
            </Entrance>
            <PanelHead frame={frame} subtitle={false} />
            <DrawnPath
                d={milestones ? `M 120 ${num(cy)} L 1080 ${num(cy)}` : `M ${num(cx(0))} ${num(cy)} L ${num(cx(count - 1))} ${num(cy)}`}
                share={axis}
                stroke={milestones ? params.accent : palette.line}
                width={milestones ? 6 : 4}
            />
            {items.map((_, index) => (
                <Step
                    key={index}
                    frame={frame}
                    index={index}
                    cx={cx(index)}
                    cy={cy}
                    radius={radius}
                    textX={cx(index)}
                    textY={milestones && index % 2 === 1 ? cy - 120 : cy + radius + 56}
                    textWidth={slot - 24}
                    anchor="middle"
                    milestones={milestones}
                />
            ))}
        </g>
    );
}

interface StepProps {
    frame: DesignFrame;
    index: number;
    cx: number;
    cy: number;
    radius: number;
    textX: number;
    textY: number;
    textWidth: number;
    anchor?: "start" | "middle";
    milestones: boolean;
}

function Step({ frame, index, cx, cy, radius, textX, textY, textWidth, anchor = "start", milestones }: StepProps) {
    const { params, palette } = frame;
    const item = params.items[index];
    const lit = frame.progress(1 + index, 0.25);
    const scale = textScale(frame) * Math.min(1, textWidth / 200);
    return (
        <g data-item={index}>
            <Entrance frame={frame} name={`node-${index}`} progress={frame.progress(1 + index)} pivot={[cx, cy]}>
                <circle cx={num(cx)} cy={num(cy)} r={num(radius)} fill={lit > 0.5 ? params.accent : palette.panel} stroke={params.accent} strokeWidth={4} />
                {!milestones && (
                    <text
                        x={num(cx)}
                        y={num(cy + radius * 0.36)}
                        textAnchor="middle"
                        fontSize={num(radius)}
                        fontWeight={800}
                        fill={lit > 0.5 ? "#182625" : palette.muted}
                        {...pictureFont}
                    >
                        {index + 1}
                    </text>
                )}
            </Entrance>
            <Entrance frame={frame} name={`step-${index}`} progress={frame.progress(1 + index, 0.3)}>
                <TextBox
                    text={item.label}
                    x={textX}
                    y={textY}
                    width={textWidth}
                    size={(milestones ? 34 : 28) * scale}
                    weight={800}
                    fill={milestones ? params.accent : palette.ink}
                    anchor={anchor}
                    maxLines={1}
                    typed={typedShare(frame, 1 + index)}
                />
                {item.detail && (
                    <TextBox
                        text={item.detail}
                        x={textX}
                        y={textY + 38 * scale}
                        width={textWidth}
                        size={22 * scale}
                        fill={milestones ? palette.ink : palette.muted}
                        anchor={anchor}
                        maxLines={2}
                    />
                )}
            </Entrance>
        </g>
    );
}
