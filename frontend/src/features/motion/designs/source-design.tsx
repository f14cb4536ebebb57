// signature-source: an excerpt on a sheet of paper. The excerpt is uncovered,
// a highlighter runs across its lines one after another, and a hand-drawn
// note with the subtitle points at it.
import type { DesignFrame } from "../design-frame";
import { Entrance, TextBox, typedShare } from "../frame-parts";
import { num } from "../svg-numbers";
import { typedLines } from "../text-layout";
import { balancedWidth, DesignRoot, DrawnPath, familyLook, fontSize, lineWidth, textBlockHeight, balancedLines } from "./family-kit";
import { explainerMoves } from "./explainer-moves";

export function SourceDesign({ frame }: { frame: DesignFrame }) {
    const look = familyLook(frame);
    const { beat, timing } = explainerMoves(frame);
    const { params, H, tall } = frame;
    const [x, width] = tall ? [90, 1020] : [130, 820];
    const pad = tall ? 70 : 54;
    const size = fontSize(frame, tall ? 76 : 52);
    const inner = width - 2 * pad;
    const lines = balancedLines(params.text, size, inner, 5);
    const shownLines = typedLines(lines, typedShare(frame, 0));
    const lineGap = 1.35 * size;
    const creditSize = fontSize(frame, tall ? 28 : 20);
    const sheetHeight = 2 * pad + lines.length * lineGap + (params.source ? creditSize * 2.6 : 0);
    const noteSize = fontSize(frame, tall ? 40 : 28);
    const noteX = x + width * 0.3;
    const noteWidth = 1100 - noteX - 84;
    const noteHeight = params.subtitle ? 80 + textBlockHeight(params.subtitle, noteSize, noteWidth, 2) : 0;
    const y = Math.max(50, (H - sheetHeight - noteHeight) / 2);
    const noteY = y + sheetHeight + 60;
    const note = beat(1.5, 1.4);
    return (
        <DesignRoot frame={frame}>
            <Entrance frame={frame} name="sheet" progress={beat(0)}>
                <rect x={x + 8} y={num(y + 12)} width={width} height={num(sheetHeight)} rx={4} fill="#000000" fillOpacity={0.14} />
                <rect
                    data-part="panel"
                    x={x}
                    y={num(y)}
                    width={width}
                    height={num(sheetHeight)}
                    rx={4}
                    fill={look.surface}
                    stroke={look.line}
                    strokeWidth={1.5}
                />
            </Entrance>
            {lines.map((line, index) => {
                // The highlighter runs over each line in turn once the excerpt is in.
                const mark = beat(0.8 + index * timing.itemStep * 0.8, 0.8);
                return (
                    <rect
                        key={index}
                        data-part="highlight"
                        x={x + pad - 6}
                        y={num(y + pad + index * lineGap + size * 0.45)}
                        width={num((Math.min(inner, lineWidth(line, size)) + 12) * mark)}
                        height={num(size * 0.55)}
                        fill={look.accent}
                        fillOpacity={0.7}
                    />
                );
            })}
            <Entrance frame={frame} name="excerpt" progress={beat(0.4)}>
                {shownLines.map((line, index) => (
                    <TextBox
                        key={index}
                        text={line}
                        x={x + pad}
                        y={y + pad + index * lineGap + size * 0.95}
                        width={inner + size}
                        size={size}
                        weight={700}
                        fill={look.ink}
                        maxLines={1}
                    />
                ))}
                {params.source && (
                    <TextBox
                        text={`—— ${params.source}`}
                        x={x + pad}
                        y={y + sheetHeight - pad + creditSize * 0.6}
                        width={inner}
                        size={creditSize}
                        fill={look.muted}
                        maxLines={1}
                    />
                )}
            </Entrance>
            {params.subtitle && (
                <g data-part="note">
                    <DrawnPath d={`M${num(noteX)} ${num(noteY - 40)} q10 42 62 52`} progress={note} stroke={look.accent} width={6} />
                    {look.overlay && note > 0 && (
                        <rect
                            x={num(noteX + 70)}
                            y={num(noteY - 18)}
                            width={num(noteWidth + 24)}
                            height={num(noteHeight - 50)}
                            rx={8}
                            fill={look.ground}
                            fillOpacity={num(0.88 * note)}
                        />
                    )}
                    <g opacity={num(note)}>
                        <TextBox
                            text={params.subtitle}
                            width={balancedWidth(params.subtitle, noteSize, noteWidth)}
                            x={noteX + 84}
                            y={noteY + noteSize * 0.7}
                            size={noteSize}
                            weight={600}
                            fill={look.ink}
                            maxLines={2}
                        />
                    </g>
                </g>
            )}
        </DesignRoot>
    );
}
