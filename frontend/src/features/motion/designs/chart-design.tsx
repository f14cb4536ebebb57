// signature-chart: a trail of light drawn point by point over layered areas;
// each point shows its value as the trail reaches it, and the end point is
// brought into focus with a callout once the trail arrives.
import type { DesignFrame } from "../design-frame";
import { TextBox } from "../frame-parts";
import { num } from "../svg-numbers";
import { groupedNumber } from "../text-layout";
import { Credit, DesignRoot, familyLook, fontSize, headline, ItemGroup, lineWidth, OverVideo, textBlockHeight } from "./family-kit";
import { signatureMoves } from "./signature-moves";

export function ChartDesign({ frame }: { frame: DesignFrame }) {
    const look = familyLook(frame);
    const { beat, timing } = signatureMoves(frame);
    const { params, H, tall, ids } = frame;
    const items = params.items;
    const size = fontSize(frame, tall ? 64 : 42);
    const subSize = fontSize(frame, tall ? 32 : 22);
    const top = tall ? H * 0.12 : 44;
    const headHeight = textBlockHeight(params.text, size, 1000, 2) + (params.subtitle ? size * 0.2 + textBlockHeight(params.subtitle, subSize, 1000, 2) : 0);
    const labelSize = fontSize(frame, tall ? 28 : 18);
    const plot = {
        x: 130,
        y: top + headHeight + (tall ? 260 : 110),
        width: 940,
        bottom: tall ? H * 0.78 : H - (params.source ? 92 : 64),
    };
    const plotHeight = plot.bottom - plot.y;
    const max = Math.max(1, ...items.map((item) => item.value)) * 1.05;
    const points = items.map((item, i) => ({
        x: plot.x + (items.length === 1 ? plot.width / 2 : (i / (items.length - 1)) * plot.width),
        y: plot.bottom - (item.value / max) * plotHeight,
    }));
    // The trail's sweep runs over counterDuration after the headline.
    const sweepUnits = Math.max(0.2, params.motion.counterDuration / timing.unit);
    const sweep = beat(1.2, sweepUnits);
    const reached = sweep * Math.max(1, items.length - 1);
    const drawnUpTo = Math.floor(reached);
    const partial = reached - drawnUpTo;
    const trail = points.slice(0, drawnUpTo + 1);
    if (drawnUpTo < points.length - 1 && partial > 0) {
        const [a, b] = [points[drawnUpTo], points[drawnUpTo + 1]];
        trail.push({ x: a.x + (b.x - a.x) * partial, y: a.y + (b.y - a.y) * partial });
    }
    const line = trail.map((p, i) => `${i ? "L" : "M"}${num(p.x)} ${num(p.y)}`).join(" ");
    const area = trail.length > 1 ? `${line} L${num(trail[trail.length - 1].x)} ${num(plot.bottom)} L${num(trail[0].x)} ${num(plot.bottom)} Z` : "";
    const fade = ids("chart-area");
    const focus = beat(1.2 + sweepUnits * 0.72 + 0.2);
    const last = items[items.length - 1];
    const end = points[points.length - 1];
    const callSize = fontSize(frame, tall ? 56 : 38);
    const callText = groupedNumber(last.value, 0);
    const callWidth = Math.max(lineWidth(callText, callSize), lineWidth(last.label, labelSize)) + 40;
    const callHeight = callSize * 1.25 + labelSize * 1.5 + 20;
    // Above and before the end point, clear of the trail that rises into it.
    const callX = Math.max(80, end.x - 24 - callWidth);
    const callY = Math.max(top + headHeight + 8, end.y - 24 - callHeight);
    const head = headline(frame, look, { x: 100, y: top, width: 1000, size, subSize, progress: [beat(0), beat(0.6)] });
    const grid = [0, 0.5, 1].map((share) => plot.bottom - share * plotHeight);
    return (
        <DesignRoot frame={frame}>
            <defs>
                <linearGradient id={fade} x1="0" y1="0" x2="0" y2="1">
                    <stop offset="0" stopColor={look.accent} stopOpacity={0.42} />
                    <stop offset="1" stopColor={look.accent} stopOpacity={0} />
                </linearGradient>
            </defs>
            <OverVideo
                look={look}
                box={{ x: 72, y: top - 28, width: 1056, height: plot.bottom + labelSize * 2.4 + (params.source ? 40 : 0) - top + 28 }}
                radius={params.radius}
                progress={beat(0)}
            />
            {head.node}
            <g stroke={look.line} strokeWidth={1.5} opacity={num(beat(0.4))}>
                {grid.map((y, i) => (
                    <line key={i} x1={plot.x - 20} x2={plot.x + plot.width + 20} y1={num(y)} y2={num(y)} strokeDasharray={i ? "6 8" : undefined} />
                ))}
            </g>
            {area && <path data-part="area" d={area} fill={`url(#${fade})`} />}
            {area && <path d={area} fill={look.accent} fillOpacity={0.08} transform="translate(0 -18)" />}
            {trail.length > 1 && (
                <g fill="none" strokeLinecap="round" strokeLinejoin="round">
                    <path d={line} stroke={look.accent} strokeOpacity={0.25} strokeWidth={22} />
                    <path data-part="trail" d={line} stroke={look.accent} strokeWidth={7} />
                </g>
            )}
            {items.map((item, i) => {
                const lit = sweep > 0 && reached >= i;
                return (
                    <ItemGroup key={i} index={i}>
                        <g opacity={num(beat(0.4))}>
                            <TextBox
                                text={item.label}
                                x={points[i].x}
                                y={plot.bottom + labelSize * 1.6}
                                width={plot.width / Math.max(2, items.length) + 10}
                                size={labelSize}
                                fill={look.muted}
                                maxLines={1}
                                anchor="middle"
                            />
                        </g>
                        {lit && <circle cx={num(points[i].x)} cy={num(points[i].y)} r={9} fill={look.accent} stroke={look.ground} strokeWidth={4} />}
                        {lit && i < items.length - 1 && (
                            <TextBox
                                text={groupedNumber(item.value, 0)}
                                x={points[i].x}
                                y={points[i].y - 22}
                                width={160}
                                size={labelSize}
                                weight={650}
                                fill={look.ink}
                                maxLines={1}
                                anchor="middle"
                            />
                        )}
                    </ItemGroup>
                );
            })}
            {focus > 0 && (
                <g data-part="focus" opacity={num(focus)}>
                    <circle cx={num(end.x)} cy={num(end.y)} r={num(22 + 26 * focus)} fill={look.accent} fillOpacity={0.22} />
                    <circle cx={num(end.x)} cy={num(end.y)} r={13} fill={look.accent} />
                    <rect x={num(callX)} y={num(callY)} width={num(callWidth)} height={num(callHeight)} rx={12} fill={look.accent} />
                    <TextBox
                        text={callText}
                        x={callX + 20}
                        y={callY + callSize * 1.05}
                        width={callWidth}
                        size={callSize}
                        weight={800}
                        fill={look.onAccent}
                        maxLines={1}
                    />
                    <TextBox
                        text={last.label}
                        x={callX + 20}
                        y={callY + callSize * 1.25 + labelSize * 1.2}
                        width={callWidth}
                        size={labelSize}
                        fill={look.onAccent}
                        maxLines={1}
                    />
                </g>
            )}
            <Credit frame={frame} look={look} x={100} y={plot.bottom + labelSize * 2.4 + 28} width={1000} progress={beat(3)} />
        </DesignRoot>
    );
}
