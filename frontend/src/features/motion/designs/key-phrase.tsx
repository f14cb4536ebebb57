// One key phrase large on the panel. Emphasis uncovers it and draws a
// highlighter stroke under it; the typewriter types it with a blinking cursor.
import { panelBox, type DesignFrame } from "../design-frame";
import { Entrance, Panel, TextBox, typedShare } from "../frame-parts";
import { num } from "../svg-numbers";
import { templateTextLines, typedLines } from "../text-layout";
import { textScale } from "./design-kit";

const lineGap = 1.35;

export function KeyPhraseDesign({ frame }: { frame: DesignFrame }) {
    const { params, palette, template } = frame;
    const { top, height } = panelBox(frame);
    const typewriter = template.id === "typewriter";
    const size = (frame.tall ? 96 : 76) * params.fontScale;
    const lines = templateTextLines(params.text, size, 960, 3);
    const blockHeight = lines.length * lineGap * size + (params.subtitle ? 70 : 0);
    const firstBaseline = top + (height - blockHeight) / 2 + size * 0.9;
    const typed = typewriter ? typedShare(frame, 0) : 1;
    const shown = typedLines(lines, typed);
    const lastIndex = Math.max(0, shown.map((line) => line !== "").lastIndexOf(true));
    const lastLine = shown[lastIndex] ?? "";
    const widthOf = (line: string) => [...line].reduce((sum, character) => sum + ((character.codePointAt(0) ?? 0) < 256 ? 0.57 : 1), 0) * size;
    const mark = frame.progress(1, params.motion.enterDuration * 0.6);
    // The cursor blinks twice a second once typing has ended, and stays lit while it types.
    const cursorLit = typed < 1 || Math.floor(frame.t * 2) % 2 === 0;
    const subtitleY = firstBaseline + (lines.length - 1) * lineGap * size + 40 + 40 * textScale(frame);
    return (
        <g data-design={typewriter ? "typewriter" : "emphasis"}>
            <Entrance frame={frame} name="panel" progress={frame.progress(0)}>
                <Panel frame={frame} />
            </Entrance>
            {!typewriter &&
                lines.map((line, index) => (
                    <rect
                        key={index}
                        x={120}
                        y={num(firstBaseline + index * lineGap * size - size * 0.28)}
                        width={num(widthOf(line) * Math.min(1, Math.max(0, mark * lines.length - index)))}
                        height={num(size * 0.34)}
                        fill={params.accent}
                        fillOpacity={0.7}
                    />
                ))}
            <Entrance frame={frame} name="phrase" progress={frame.progress(0)}>
                <TextBox text={params.text} x={120} y={firstBaseline} width={960} size={size} weight={800} fill={palette.ink} maxLines={3} typed={typed} />
            </Entrance>
            {typewriter && frame.progress(0) > 0 && cursorLit && (
                <rect
                    x={num(120 + widthOf(lastLine) + 8)}
                    y={num(firstBaseline + lastIndex * lineGap * size - size * 0.82)}
                    width={num(size * 0.08)}
                    height={num(size * 0.95)}
                    fill={params.accent}
                />
            )}
            {params.subtitle && (
                <Entrance frame={frame} name="subtitle" progress={frame.progress(2, typewriter ? params.motion.counterDuration : 0)}>
                    <TextBox text={params.subtitle} x={120} y={subtitleY} width={960} size={30 * textScale(frame)} fill={palette.muted} maxLines={1} />
                </Entrance>
            )}
        </g>
    );
}
