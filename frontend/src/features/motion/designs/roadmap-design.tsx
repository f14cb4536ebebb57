// signature-roadmap: steps on paper pages that fold in one after another,
// set off from each other, with a line drawn through them in order.
import type { DesignFrame } from "../design-frame";
import { TextBox } from "../frame-parts";
import { num } from "../svg-numbers";
import { clamp01, Credit, DesignRoot, DrawnPath, familyLook, fontSize, headedBody, ItemGroup, OverVideo, textBlockHeight } from "./family-kit";
import { explainerMoves } from "./explainer-moves";

export function RoadmapDesign({ frame }: { frame: DesignFrame }) {
    const look = familyLook(frame);
    const { beat, item, afterItems } = explainerMoves(frame);
    const { params, tall } = frame;
    const { head, body, creditY, ground } = headedBody(frame, look, [beat(0), beat(0.5)]);
    const items = params.items;
    const n = items.length;
    const gap = 24;
    const shift = tall ? 60 : 40;
    const cards = items.map((_, i) => {
        if (!tall) {
            const width = (body.width - gap * (n - 1)) / n;
            return { x: body.x + i * (width + gap), y: body.y + (i % 2 ? shift : 0), width, height: body.height - shift };
        }
        const height = (body.height - gap * (n - 1)) / n;
        return { x: body.x + (i % 2 ? shift : 0), y: body.y + i * (height + gap), width: body.width - shift, height };
    });
    const centre = (c: (typeof cards)[number]) => [c.x + c.width / 2, c.y + c.height / 2];
    const route = cards.map((c, i) => `${i ? "L" : "M"}${centre(c).map(num).join(" ")}`).join(" ");
    const numberSize = fontSize(frame, tall ? 64 : 44);
    const labelSize = fontSize(frame, tall ? 46 : n > 3 ? 28 : 34);
    const detailSize = fontSize(frame, tall ? 32 : n > 3 ? 20 : 23);
    return (
        <DesignRoot frame={frame}>
            <OverVideo look={look} box={ground} radius={params.radius} progress={beat(0)} />
            {head}
            {n > 1 && <DrawnPath d={route} progress={beat(1, afterItems(n) - 0.5)} stroke={look.accent} width={8} />}
            {items.map((entry, i) => {
                const c = cards[i];
                const fold = item(i);
                if (fold <= 0) return null;
                const pad = tall ? 40 : 26;
                const wordsX = c.x + pad + 10;
                const wordsWidth = c.width - 2 * pad - 10;
                const labelTop = c.y + pad + numberSize * 1.25;
                // The page opens out from its top edge, shaded while it turns.
                const open = 0.2 + 0.8 * fold;
                return (
                    <ItemGroup key={i} index={i}>
                        <g opacity={num(clamp01(fold * 2))} transform={`translate(0 ${num(c.y)}) scale(1 ${num(open)}) translate(0 ${num(-c.y)})`}>
                            <rect
                                x={num(c.x)}
                                y={num(c.y)}
                                width={num(c.width)}
                                height={num(c.height)}
                                rx={4}
                                fill={look.surface}
                                stroke={look.line}
                                strokeWidth={1.5}
                            />
                            <rect x={num(c.x)} y={num(c.y)} width={10} height={num(c.height)} fill={look.accent} />
                            <TextBox
                                text={String(i + 1).padStart(2, "0")}
                                x={wordsX}
                                y={c.y + pad + numberSize * 0.9}
                                width={wordsWidth}
                                size={numberSize}
                                weight={800}
                                fill={look.ink}
                                maxLines={1}
                            />
                            <TextBox
                                text={entry.label}
                                x={wordsX}
                                y={labelTop + labelSize * 0.9}
                                width={wordsWidth}
                                size={labelSize}
                                weight={700}
                                fill={look.ink}
                                maxLines={2}
                            />
                            {entry.detail && (
                                <TextBox
                                    text={entry.detail}
                                    x={wordsX}
                                    y={labelTop + textBlockHeight(entry.label, labelSize, wordsWidth, 2) + 10 + detailSize * 0.9}
                                    width={wordsWidth}
                                    size={detailSize}
                                    fill={look.muted}
                                    maxLines={tall ? 2 : 3}
                                />
                            )}
                            {fold < 1 && (
                                <rect
                                    x={num(c.x)}
                                    y={num(c.y)}
                                    width={num(c.width)}
                                    height={num(c.height)}
                                    fill="#000000"
                                    fillOpacity={num(0.25 * (1 - fold))}
                                />
                            )}
                        </g>
                    </ItemGroup>
                );
            })}
            <Credit frame={frame} look={look} x={100} y={creditY} width={1000} progress={beat(afterItems(n) + 0.5)} />
        </DesignRoot>
    );
}
