// signature-contrast: two sides pushed in from opposite edges, split by a
// slanted cut, with an arrow on the cut naming the change from the first to
// the second; the second side carries the accent.
import type { DesignFrame } from "../design-frame";
import { TextBox } from "../frame-parts";
import { num } from "../svg-numbers";
import { clamp01, Credit, DesignRoot, familyLook, fontSize, headedBody, ItemGroup, OverVideo, textBlockHeight } from "./family-kit";
import { explainerMoves } from "./explainer-moves";

export function ContrastDesign({ frame }: { frame: DesignFrame }) {
    const look = familyLook(frame);
    const { beat, item, afterItems } = explainerMoves(frame);
    const { params, tall } = frame;
    const { head, body, creditY, ground } = headedBody(frame, look, [beat(0), beat(0.5)]);
    const items = params.items;
    const across = !tall;
    const cut = across ? 60 : 70;
    const gap = 12;
    const half = (across ? body.width : body.height) / 2;
    const single = items.length === 1;
    // The sides' outlines, in the body's own coordinates.
    const shapes = single
        ? [
              [
                  [0, 0],
                  [body.width, 0],
                  [body.width, body.height],
                  [0, body.height],
              ],
          ]
        : across
          ? [
                [
                    [0, 0],
                    [half + cut - gap, 0],
                    [half - cut - gap, body.height],
                    [0, body.height],
                ],
                [
                    [half + cut + gap, 0],
                    [body.width, 0],
                    [body.width, body.height],
                    [half - cut + gap, body.height],
                ],
            ]
          : [
                [
                    [0, 0],
                    [body.width, 0],
                    [body.width, half - cut - gap],
                    [0, half + cut - gap],
                ],
                [
                    [0, half + cut + gap],
                    [body.width, half - cut + gap],
                    [body.width, body.height],
                    [0, body.height],
                ],
            ];
    const labelSize = fontSize(frame, tall ? 72 : 48);
    const detailSize = fontSize(frame, tall ? 38 : 26);
    const relation = beat(afterItems(items.length));
    const [rx, ry] = across ? [body.x + half, body.y + body.height / 2] : [body.x + body.width / 2, body.y + half];
    return (
        <DesignRoot frame={frame}>
            <OverVideo look={look} box={ground} radius={params.radius} progress={beat(0)} />
            {head}
            {items.map((entry, index) => {
                const p = item(index);
                if (p <= 0) return null;
                const second = index === 1;
                const away = (1 - p) * (across ? body.width : body.height) * 0.25 * (second ? 1 : -1);
                const points = shapes[index].map(([x, y]) => `${num(body.x + x)},${num(body.y + y)}`).join(" ");
                const ink = second ? look.onAccent : look.ink;
                const pad = across ? 40 : 48;
                const words = single
                    ? { x: body.x + pad, width: body.width - 2 * pad, top: body.y, height: body.height }
                    : across
                      ? { x: body.x + (second ? half + cut + pad * 0.6 : pad), width: half - cut - 1.6 * pad, top: body.y, height: body.height }
                      : { x: body.x + pad, width: body.width - 2 * pad, top: body.y + (second ? half + cut : 0), height: half - cut };
                const labelHeight = textBlockHeight(entry.label, labelSize, words.width, 2);
                const detailHeight = textBlockHeight(entry.detail, detailSize, words.width, 3);
                const blockHeight = labelSize * 0.9 + 30 + labelHeight + (entry.detail ? 16 + detailHeight : 0);
                const wordsTop = words.top + Math.max(pad * 0.6, (words.height - blockHeight) / 2);
                return (
                    <ItemGroup key={index} index={index}>
                        <g opacity={num(clamp01(p * 1.5))} transform={across ? `translate(${num(away)} 0)` : `translate(0 ${num(away)})`}>
                            <polygon points={points} fill={second ? look.accent : look.surface} stroke={second ? "none" : look.line} strokeWidth={1.5} />
                            <TextBox
                                text={second ? "B" : "A"}
                                x={words.x}
                                y={wordsTop + labelSize * 0.6}
                                width={words.width}
                                size={labelSize * 0.5}
                                weight={800}
                                fill={second ? look.onAccent : look.figure}
                                maxLines={1}
                            />
                            <TextBox
                                text={entry.label}
                                x={words.x}
                                y={wordsTop + labelSize * 0.9 + 30 + labelSize * 0.7}
                                width={words.width}
                                size={labelSize}
                                weight={750}
                                fill={ink}
                                maxLines={2}
                            />
                            {entry.detail && (
                                <TextBox
                                    text={entry.detail}
                                    x={words.x}
                                    y={wordsTop + labelSize * 0.9 + 30 + labelHeight + 16 + detailSize * 0.7}
                                    width={words.width}
                                    size={detailSize}
                                    fill={ink}
                                    maxLines={3}
                                />
                            )}
                        </g>
                    </ItemGroup>
                );
            })}
            {!single && relation > 0 && (
                <g data-part="relation" opacity={num(relation)} transform={`translate(${num(rx)} ${num(ry)}) scale(${num(0.5 + 0.5 * relation)})`}>
                    <circle r={44} fill={look.ink} />
                    <path
                        d={across ? "M-20 0 H18 M6 -13 L20 0 L6 13" : "M0 -20 V18 M-13 6 L0 20 L13 6"}
                        fill="none"
                        stroke={look.ground}
                        strokeWidth={7}
                        strokeLinecap="round"
                        strokeLinejoin="round"
                    />
                </g>
            )}
            <Credit frame={frame} look={look} x={100} y={creditY} width={1000} progress={beat(afterItems(items.length) + 0.5)} />
        </DesignRoot>
    );
}
