// signature-takeaways: numbered takeaways in the order they were told, each
// row washed with colour from its left; the last row is the conclusion,
// larger and in the accent.
import type { DesignFrame } from "../design-frame";
import { Entrance, TextBox } from "../frame-parts";
import { num } from "../svg-numbers";
import { Credit, DesignRoot, familyLook, fontSize, headedBody, ItemGroup, OverVideo } from "./family-kit";
import { explainerMoves } from "./explainer-moves";

export function TakeawaysDesign({ frame }: { frame: DesignFrame }) {
    const look = familyLook(frame);
    const { beat, item, afterItems, timing } = explainerMoves(frame);
    const { params, tall } = frame;
    const { head, body, creditY, ground } = headedBody(frame, look, [beat(0), beat(0.5)]);
    const items = params.items;
    const n = items.length;
    const gap = tall ? 28 : 14;
    const extra = n > 1 ? (tall ? 60 : 24) : 0;
    const row = Math.min(tall ? 260 : 130, (body.height - extra - gap * (n - 1)) / n);
    const top = body.y + Math.max(0, (body.height - (n * row + extra + gap * (n - 1))) / 2);
    return (
        <DesignRoot frame={frame}>
            <OverVideo look={look} box={ground} radius={params.radius} progress={beat(0)} />
            {head}
            {items.map((entry, i) => {
                const conclusion = i === n - 1 && n > 1;
                const height = row + (conclusion ? extra : 0);
                // Rows before this one are plain rows; only the last is taller.
                const rowTop = top + i * (row + gap);
                const wash = item(i + 0.3, 1.2);
                const onWash = conclusion && wash > 0.6;
                const numberSize = Math.min(height * 0.5, fontSize(frame, conclusion ? (tall ? 76 : 48) : tall ? 62 : 40));
                const labelSize = Math.min(height * 0.34, fontSize(frame, conclusion ? (tall ? 54 : 36) : tall ? 46 : 30));
                const detailSize = Math.min(height * 0.2, fontSize(frame, tall ? 32 : 20));
                const pad = tall ? 40 : 28;
                const wordsX = body.x + pad + numberSize * 1.8;
                const wordsWidth = body.width - (wordsX - body.x) - pad;
                const wordsHeight = labelSize * 1.2 + (entry.detail ? detailSize * 1.5 : 0);
                const wordsTop = rowTop + (height - wordsHeight) / 2;
                return (
                    <ItemGroup key={i} index={i}>
                        <Entrance frame={frame} name={`takeaway-${i}`} progress={item(i)}>
                            <rect
                                x={body.x}
                                y={num(rowTop)}
                                width={body.width}
                                height={num(height)}
                                rx={Math.min(params.radius, 16)}
                                fill="none"
                                stroke={look.line}
                                strokeWidth={1.5}
                            />
                            <rect
                                x={body.x}
                                y={num(rowTop)}
                                width={num(body.width * wash)}
                                height={num(height)}
                                rx={Math.min(params.radius, 16)}
                                fill={conclusion ? look.accent : look.surface}
                            />
                            <TextBox
                                text={String(i + 1).padStart(2, "0")}
                                x={body.x + pad}
                                y={rowTop + height / 2 + numberSize * 0.36}
                                width={numberSize * 1.6}
                                size={numberSize}
                                weight={800}
                                fill={onWash ? look.onAccent : look.figure}
                                maxLines={1}
                            />
                            <TextBox
                                text={entry.label}
                                x={wordsX}
                                y={wordsTop + labelSize * 0.95}
                                width={wordsWidth}
                                size={labelSize}
                                weight={conclusion ? 800 : 700}
                                fill={onWash ? look.onAccent : look.ink}
                                maxLines={1}
                            />
                            {entry.detail && (
                                <TextBox
                                    text={entry.detail}
                                    x={wordsX}
                                    y={wordsTop + labelSize * 1.2 + detailSize * 1.1}
                                    width={wordsWidth}
                                    size={detailSize}
                                    fill={onWash ? look.onAccent : look.muted}
                                    maxLines={1}
                                />
                            )}
                        </Entrance>
                    </ItemGroup>
                );
            })}
            <Credit frame={frame} look={look} x={100} y={creditY} width={1000} progress={beat(afterItems(n) + 0.5 + timing.itemStep)} />
        </DesignRoot>
    );
}
