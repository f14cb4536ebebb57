// The pieces of the generic template frame: the ground behind full-mode
// pictures, the entrance of each element, the panel, text boxes, the title,
// the source line and counters.
import type { ReactNode } from "react";
import { panelBox, spaceWidth, type DesignFrame } from "./design-frame";
import { explainerFull } from "./palettes";
import { num, pictureFont } from "./svg-numbers";
import { groupedNumber, templateTextLines, typedLines } from "./text-layout";

/** The palette's ground over the whole space in "full" mode; nothing behind an overlay. */
export function Backdrop({ frame }: { frame: DesignFrame }) {
    if (frame.params.mode !== "full") return null;
    const { H, palette } = frame;
    const grid = [];
    if (frame.params.theme === "tech") {
        for (let x = 70; x < spaceWidth; x += 70) grid.push(<line key={`x${x}`} x1={x} x2={x} y1={0} y2={num(H)} />);
        for (let y = 70; y < H; y += 70) grid.push(<line key={`y${y}`} x1={0} x2={spaceWidth} y1={y} y2={y} />);
    }
    return (
        <g data-part="backdrop">
            <rect width={spaceWidth} height={num(H)} fill={frame.family === "explainer" ? explainerFull.backdrop : palette.background} />
            {grid.length > 0 && (
                <g stroke={palette.secondary} strokeOpacity={0.12} strokeWidth={1}>
                    {grid}
                </g>
            )}
            <circle cx={1130} cy={60} r={140} fill={frame.params.accent} fillOpacity={0.05} />
            <line x1={60} y1={num(H - 40)} x2={1140} y2={num(H - 40)} stroke={palette.line} strokeWidth={1.5} />
        </g>
    );
}

const slideFrom: Record<DesignFrame["params"]["motion"]["direction"], [number, number]> = { up: [0, 1], down: [0, -1], left: [1, 0], right: [-1, 0] };

interface EntranceProps {
    frame: DesignFrame;
    /** Names the element among the design's, for the clip of a "reveal" entrance. */
    name: string;
    progress: number;
    /** The point a "scale" entrance grows about; the middle of the space unless a design names another. */
    pivot?: [number, number];
    children: ReactNode;
}

/** One element entering by the motion record's entrance at progress U; its opacity is U. */
export function Entrance({ frame, name, progress, pivot = [spaceWidth / 2, frame.H / 2], children }: EntranceProps) {
    const { entrance, direction, distance } = frame.params.motion;
    if (entrance === "none" || progress >= 1) return <g data-entrance="1">{children}</g>;
    if (progress <= 0) return <g data-entrance="0" opacity={0} />;
    const opacity = num(progress);
    if (entrance === "slide") {
        const [dx, dy] = slideFrom[direction];
        const away = distance * (1 - progress);
        return (
            <g data-entrance={opacity} opacity={opacity} transform={`translate(${num(dx * away)} ${num(dy * away)})`}>
                {children}
            </g>
        );
    }
    if (entrance === "scale") {
        const scale = 0.85 + 0.15 * progress;
        const [x, y] = pivot;
        return (
            <g data-entrance={opacity} opacity={opacity} transform={`translate(${num(x)} ${num(y)}) scale(${num(scale)}) translate(${num(-x)} ${num(-y)})`}>
                {children}
            </g>
        );
    }
    if (entrance === "reveal") {
        const id = frame.ids(`entrance-${name}`);
        return (
            <g data-entrance={opacity} opacity={opacity} clipPath={`url(#${id})`}>
                <clipPath id={id}>
                    <rect x={0} y={0} width={num(spaceWidth * progress)} height={num(frame.H)} />
                </clipPath>
                {children}
            </g>
        );
    }
    return (
        <g data-entrance={opacity} opacity={opacity}>
            {children}
        </g>
    );
}

/** How much of an element's text a "typewriter" entrance shows: its own progress over counterDuration. */
export function typedShare(frame: DesignFrame, i: number, offset = 0): number {
    return frame.params.motion.entrance === "typewriter" ? frame.progress(i, offset, frame.params.motion.counterDuration) : 1;
}

interface TextBoxProps {
    text: string;
    x: number;
    /** The first baseline. */
    y: number;
    width: number;
    size: number;
    weight?: number;
    fill: string;
    maxLines?: number;
    anchor?: "start" | "middle" | "end";
    /** The share of characters shown, for the typewriter entrance. */
    typed?: number;
}

/** Wrapped lines 1.35 × size apart, at most `maxLines`, the last ended with "…" when text remains. */
export function TextBox({ text, x, y, width, size, weight = 500, fill, maxLines = 5, anchor = "start", typed = 1 }: TextBoxProps) {
    const lines = typedLines(templateTextLines(text, size, width, maxLines), typed);
    return (
        <g fontSize={num(size)} fontWeight={weight} fill={fill} textAnchor={anchor} {...pictureFont}>
            {lines.map((line, index) =>
                line ? (
                    <text key={index} x={num(x)} y={num(y + index * 1.35 * size)} xmlSpace="preserve">
                        {line}
                    </text>
                ) : null,
            )}
        </g>
    );
}

/** The design's panel: 1056 wide at x 72, centred in the height, filled and outlined by the palette. */
export function Panel({ frame, fill = frame.palette.panel }: { frame: DesignFrame; fill?: string }) {
    const { top, height } = panelBox(frame);
    return (
        <rect
            data-part="panel"
            x={72}
            y={num(top)}
            width={1056}
            height={num(height)}
            rx={frame.params.radius}
            fill={fill}
            stroke={frame.palette.line}
            strokeWidth={1.5}
        />
    );
}

/** The main text at the panel's head: 42 × fontScale (a quarter larger when tall), weight 650. */
export function Title({ frame, ink = frame.palette.ink, typed = 1 }: { frame: DesignFrame; ink?: string; typed?: number }) {
    const { top } = panelBox(frame);
    const size = 42 * frame.params.fontScale * (frame.tall ? 1.25 : 1);
    return <TextBox text={frame.params.text} x={120} y={top + 75} width={960} size={size} weight={650} fill={ink} maxLines={2} typed={typed} />;
}

/** The credit line at the panel's foot, entering after the rest. */
export function SourceLine({ frame, i = 0 }: { frame: DesignFrame; i?: number }) {
    if (!frame.params.source) return null;
    const { top, height } = panelBox(frame);
    return (
        <Entrance frame={frame} name="source" progress={frame.progress(i, 0.65)}>
            <TextBox text={frame.params.source} x={120} y={top + height - 28} width={960} size={19} fill={frame.palette.muted} maxLines={1} />
        </Entrance>
    );
}

/** The parameter value counted from `from`, between prefix and suffix. */
export function counterText(frame: DesignFrame, i = 0): string {
    const { value, from, prefix, suffix, decimals } = frame.params;
    const shown = from + (value - from) * frame.progress(i, 0.12, frame.params.motion.counterDuration);
    return `${prefix}${groupedNumber(shown, decimals)}${suffix}`;
}
