// signature-orbit: one number in space. Orbits turn in around it, layers
// behind its face give it depth while it counts, and its face catches a gloss.
import type { DesignFrame } from "../design-frame";
import { counterText, Entrance, TextBox } from "../frame-parts";
import { num, pictureFont } from "../svg-numbers";
import { groupedNumber } from "../text-layout";
import { clamp01, Credit, DesignRoot, familyLook, fontSize, lineWidth, OverVideo, textBlockHeight } from "./family-kit";
import { signatureMoves } from "./signature-moves";

const orbits = [
    { tilt: -18, scale: 1, opacity: 0.8 },
    { tilt: 24, scale: 0.8, opacity: 0.5 },
    { tilt: 72, scale: 0.62, opacity: 0.35 },
];

export function OrbitDesign({ frame }: { frame: DesignFrame }) {
    const look = familyLook(frame);
    const { beat, spring } = signatureMoves(frame);
    const { params, H, tall, ids, t } = frame;
    const cx = 600;
    const cy = tall ? H * 0.47 : H * 0.52;
    const r = tall ? 330 : Math.min(220, H * 0.34);
    const turn = beat(0, 1.4);
    const titleSize = fontSize(frame, tall ? 64 : 44);
    const subSize = fontSize(frame, tall ? 38 : 26);
    const final = `${params.prefix}${groupedNumber(params.value, params.decimals)}${params.suffix}`;
    const figureSize = Math.min(fontSize(frame, tall ? 230 : 170), 1000 / Math.max(1, lineWidth(final, 1)));
    const titleTop = tall ? H * 0.16 : 46;
    const subHeight = textBlockHeight(params.subtitle, subSize, 1000, 2);
    const bottom = tall ? H * 0.8 : H - (params.source ? 88 : 48) - subHeight;
    const gloss = ids("orbit-gloss");
    const glow = ids("orbit-glow");
    const shown = counterText(frame, 0);
    const baseline = cy + figureSize * 0.35;
    const face = spring(1);
    const faceProps = { x: cx, y: num(baseline), fontSize: num(figureSize), fontWeight: 850, textAnchor: "middle" as const, ...pictureFont };
    return (
        <DesignRoot frame={frame}>
            <defs>
                <linearGradient id={gloss} x1="0" y1="0" x2="0.3" y2="1">
                    <stop offset="0" stopColor="#ffffff" />
                    <stop offset="0.45" stopColor={look.accent} />
                    <stop offset="1" stopColor={look.accent} stopOpacity={0.85} />
                </linearGradient>
                <radialGradient id={glow}>
                    <stop offset="0" stopColor={look.accent} stopOpacity={0.28} />
                    <stop offset="1" stopColor={look.accent} stopOpacity={0} />
                </radialGradient>
            </defs>
            <OverVideo
                look={look}
                box={{ x: 80, y: titleTop - 30, width: 1040, height: bottom + subHeight + 60 - titleTop }}
                radius={params.radius}
                progress={beat(0)}
            />
            <circle cx={cx} cy={num(cy)} r={num(r * 1.1)} fill={`url(#${glow})`} opacity={num(turn)} />
            {orbits.map((orbit, index) => {
                const angle = orbit.tilt - 70 * (1 - turn) * (index % 2 ? -1 : 1);
                const rx = r * orbit.scale * (tall ? 1.35 : 2.2);
                const ry = r * orbit.scale * 0.38;
                const travel = ((t * (18 + index * 9) + index * 120) * Math.PI) / 180;
                return (
                    <g key={index} data-part="orbit" opacity={num(clamp01(turn * 1.5))} transform={`rotate(${num(angle)} ${cx} ${num(cy)})`}>
                        <ellipse
                            cx={cx}
                            cy={num(cy)}
                            rx={num(rx)}
                            ry={num(ry)}
                            fill="none"
                            stroke={index === 0 ? look.accent : look.muted}
                            strokeWidth={index === 0 ? 4 : 2}
                            strokeOpacity={orbit.opacity}
                        />
                        <circle cx={num(cx + Math.cos(travel) * rx)} cy={num(cy + Math.sin(travel) * ry)} r={14 - index * 3} fill={look.accent} />
                    </g>
                );
            })}
            {face > 0 && (
                <g
                    data-part="figure"
                    opacity={num(clamp01(face * 1.5))}
                    transform={`translate(${cx} ${num(cy)}) scale(${num(0.7 + 0.3 * face)}) translate(${-cx} ${num(-cy)})`}
                >
                    {[5, 4, 3, 2, 1].map((depth) => (
                        <text key={depth} {...faceProps} x={cx + depth * 1.6} y={num(baseline + depth * 2.2)} fill={look.line}>
                            {shown}
                        </text>
                    ))}
                    <text {...faceProps} fill={`url(#${gloss})`}>
                        {shown}
                    </text>
                </g>
            )}
            <Entrance frame={frame} name="title" progress={beat(2)}>
                <TextBox
                    text={params.text}
                    x={600}
                    y={titleTop + titleSize * 0.95}
                    width={1000}
                    size={titleSize}
                    weight={700}
                    fill={look.ink}
                    maxLines={2}
                    anchor="middle"
                />
            </Entrance>
            {params.subtitle && (
                <Entrance frame={frame} name="subtitle" progress={beat(3)}>
                    <TextBox
                        text={params.subtitle}
                        x={600}
                        y={bottom + subSize * 0.95}
                        width={1000}
                        size={subSize}
                        fill={look.muted}
                        maxLines={2}
                        anchor="middle"
                    />
                </Entrance>
            )}
            <Credit frame={frame} look={look} x={100} y={bottom + subHeight + 34} width={1000} anchor="middle" progress={beat(4)} />
        </DesignRoot>
    );
}
