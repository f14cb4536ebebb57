// A name strip low in the picture: an accent bar grows, the name slides in
// beside it, the role follows a beat later.
import { spaceWidth, type DesignFrame } from "../design-frame";
import { Entrance, TextBox, typedShare } from "../frame-parts";
import { num } from "../svg-numbers";
import { textScale } from "./design-kit";

// The picture shifts left and right placements by 45; this strip sits at its own x instead.
const stripX = { auto: 78, center: 78, left: 78 + 45, right: 535 - 45 } as const;

export function LowerThirdDesign({ frame }: { frame: DesignFrame }) {
    const { params, palette, H } = frame;
    const scale = textScale(frame);
    const width = frame.tall ? 900 : 587;
    const x = params.placement === "center" ? (spaceWidth - width) / 2 : stripX[params.placement];
    const height = (params.subtitle ? 128 : 88) * scale;
    const y = H - height - (frame.tall ? 420 : 64);
    const bar = frame.progress(0, 0, params.motion.enterDuration * 0.6);
    return (
        <g data-design="lower-third">
            <Entrance frame={frame} name="plate" progress={frame.progress(0)} pivot={[x, y + height / 2]}>
                <rect
                    data-part="panel"
                    x={x}
                    y={num(y)}
                    width={width}
                    height={num(height)}
                    rx={params.radius / 2}
                    fill={palette.panel}
                    fillOpacity={0.9}
                    stroke={palette.line}
                    strokeWidth={1.5}
                />
            </Entrance>
            <rect x={x} y={num(y + (height * (1 - bar)) / 2)} width={10} height={num(height * bar)} rx={3} fill={params.accent} />
            <Entrance frame={frame} name="name" progress={frame.progress(1)}>
                <TextBox
                    text={params.text}
                    x={x + 36}
                    y={y + 58 * scale}
                    width={width - 60}
                    size={46 * scale}
                    weight={700}
                    fill={palette.ink}
                    maxLines={1}
                    typed={typedShare(frame, 1)}
                />
            </Entrance>
            {params.subtitle && (
                <Entrance frame={frame} name="role" progress={frame.progress(2, params.motion.enterDuration * 0.5)}>
                    <TextBox
                        text={params.subtitle}
                        x={x + 36}
                        y={y + 104 * scale}
                        width={width - 60}
                        size={26 * scale}
                        fill={palette.muted}
                        maxLines={1}
                        typed={typedShare(frame, 2)}
                    />
                </Entrance>
            )}
        </g>
    );
}
