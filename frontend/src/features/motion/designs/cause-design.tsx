// signature-cause: a chain of nodes explaining how something came about.
// Each node lights once the line reaching it has been drawn, arrows point
// onwards, and the last node, the outcome, takes the accent.
import type { DesignFrame } from "../design-frame";
import { Entrance, TextBox } from "../frame-parts";
import { num } from "../svg-numbers";
import { Credit, DesignRoot, DrawnPath, familyLook, fontSize, headedBody, ItemGroup, OverVideo } from "./family-kit";
import { explainerMoves } from "./explainer-moves";

export function CauseDesign({ frame }: { frame: DesignFrame }) {
    const look = familyLook(frame);
    const { beat, item, afterItems, timing } = explainerMoves(frame);
    const { params, tall } = frame;
    const { head, body, creditY, ground } = headedBody(frame, look, [beat(0), beat(0.5)]);
    const items = params.items;
    const count = items.length;
    const node = tall ? 62 : 46;
    const labelSize = fontSize(frame, tall ? 46 : 30);
    const detailSize = fontSize(frame, tall ? 32 : 21);
    // Stations across the body when wide, down its left side when tall.
    const stations = items.map((_, i) => {
        if (!tall) {
            const slot = body.width / count;
            const cx = body.x + (i + 0.5) * slot;
            const cy = body.y + Math.min(body.height * 0.3, node + 30);
            return { cx, cy, x: cx, y: cy + node + 30 + labelSize * 0.8, width: slot - 30, anchor: "middle" as const };
        }
        const slot = body.height / count;
        const cy = body.y + (i + 0.5) * slot;
        return { cx: body.x + node, cy, x: body.x + 2 * node + 40, y: cy - labelSize * 0.2, width: body.width - 2 * node - 40, anchor: "start" as const };
    });
    return (
        <DesignRoot frame={frame}>
            <OverVideo look={look} box={ground} radius={params.radius} progress={beat(0)} />
            {head}
            {stations.slice(1).map((to, i) => {
                const from = stations[i];
                const [x1, y1, x2, y2] = tall
                    ? [from.cx, from.cy + node + 10, to.cx, to.cy - node - 12]
                    : [from.cx + node + 10, from.cy, to.cx - node - 12, to.cy];
                const drawn = item(i + 0.5, timing.itemStep * 0.9);
                const head = tall
                    ? `M${num(x2 - 14)} ${num(y2 - 16)} L${num(x2)} ${num(y2)} L${num(x2 + 14)} ${num(y2 - 16)}`
                    : `M${num(x2 - 16)} ${num(y2 - 14)} L${num(x2)} ${num(y2)} L${num(x2 - 16)} ${num(y2 + 14)}`;
                return (
                    <g key={i} data-part="link">
                        <DrawnPath d={`M${num(x1)} ${num(y1)} L${num(x2)} ${num(y2)}`} progress={drawn} stroke={look.muted} width={5} />
                        {drawn >= 1 && <path d={head} fill="none" stroke={look.muted} strokeWidth={5} strokeLinecap="round" strokeLinejoin="round" />}
                    </g>
                );
            })}
            {items.map((entry, i) => {
                const at = stations[i];
                const lit = item(i);
                const outcome = i === count - 1 && count > 1;
                const fill = outcome ? look.accent : look.ink;
                return (
                    <ItemGroup key={i} index={i}>
                        <Entrance frame={frame} name={`node-${i}`} progress={lit} pivot={[at.cx, at.cy]}>
                            <circle cx={num(at.cx)} cy={num(at.cy)} r={node} fill={look.surface} stroke={look.line} strokeWidth={4} />
                            <circle cx={num(at.cx)} cy={num(at.cy)} r={num(node * lit)} fill={fill} />
                            <TextBox
                                text={String(i + 1)}
                                x={at.cx}
                                y={at.cy + node * 0.36}
                                width={node * 2}
                                size={node}
                                weight={800}
                                fill={lit >= 0.5 ? (outcome ? look.onAccent : look.ground) : look.ink}
                                maxLines={1}
                                anchor="middle"
                            />
                            <TextBox
                                text={entry.label}
                                x={at.x}
                                y={at.y}
                                width={at.width}
                                size={labelSize}
                                weight={700}
                                fill={look.ink}
                                maxLines={2}
                                anchor={at.anchor}
                            />
                            {entry.detail && (
                                <TextBox
                                    text={entry.detail}
                                    x={at.x}
                                    y={at.y + labelSize * 1.1 + detailSize}
                                    width={at.width}
                                    size={detailSize}
                                    fill={look.muted}
                                    maxLines={3}
                                    anchor={at.anchor}
                                />
                            )}
                        </Entrance>
                    </ItemGroup>
                );
            })}
            <Credit frame={frame} look={look} x={100} y={creditY} width={1000} progress={beat(afterItems(count) + 0.5)} />
        </DesignRoot>
    );
}
