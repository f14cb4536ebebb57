// What the contemporary, explainer and signature designs share: their
// colours (the explainers' own paper and ink when they cover the picture),
// a headline block that knows its height, a card that stands behind type
// over video, strokes that draw themselves and the item groups tests count.
import type { ReactNode } from "react";
import type { DesignFrame } from "../design-frame";
import { Entrance, TextBox, typedShare } from "../frame-parts";
import { explainerFull } from "../palettes";
import { num } from "../svg-numbers";
import { templateTextLines, wrapText } from "../text-layout";
import { DrawnPath as SharedStroke } from "./design-kit";

export interface FamilyLook {
    ground: string;
    surface: string;
    ink: string;
    muted: string;
    line: string;
    accent: string;
    /** Type set on the accent colour. */
    onAccent: string;
    /** Figures in the accent where it stands out from the surface, else in ink. */
    figure: string;
    overlay: boolean;
}

function luminance(colour: string): number {
    const [r, g, b] = [1, 3, 5]
        .map((at) => Number.parseInt(colour.slice(at, at + 2), 16) / 255)
        .map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

function contrast(a: string, b: string): number {
    const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (light + 0.05) / (dark + 0.05);
}

export const inkOn = (colour: string) => (luminance(colour) > 0.4 ? "#14130f" : "#ffffff");

export function familyLook(frame: DesignFrame): FamilyLook {
    const { palette, params } = frame;
    const paper = frame.family === "explainer" && params.mode === "full";
    const surface = paper ? explainerFull.panel : palette.panel;
    const ink = paper ? explainerFull.ink : palette.ink;
    return {
        ground: paper ? explainerFull.backdrop : palette.background,
        surface,
        ink,
        muted: paper ? "#5f625c" : palette.muted,
        line: paper ? "#d9d3c2" : palette.line,
        accent: params.accent,
        onAccent: inkOn(params.accent),
        figure: contrast(params.accent, surface) >= 2 ? params.accent : ink,
        overlay: params.mode === "overlay",
    };
}

/** A size in units, scaled by the parameters' font scale and larger in tall pictures. */
export const fontSize = (frame: DesignFrame, base: number) => base * frame.params.fontScale * (frame.tall ? 1.3 : 1);

/** The height the lines of `text` take in a text box (1.35 × size apart). */
export function textBlockHeight(text: string, size: number, width: number, maxLines: number): number {
    if (!text) return 0;
    return templateTextLines(text, size, width, maxLines).length * 1.35 * size;
}

/** The narrowest width that wraps `text` into as few lines as `width` does: lines of even length, no word left alone. */
export function balancedWidth(text: string, size: number, width: number): number {
    const count = wrapText(text, width / size, 0.57).length;
    if (count < 2) return width;
    let balanced = width;
    while (balanced - size >= width * 0.4 && wrapText(text, (balanced - size) / size, 0.57).length === count) balanced -= size;
    return balanced;
}

/** The lines of a large text, balanced, at most `maxLines`. */
export const balancedLines = (text: string, size: number, width: number, maxLines: number) =>
    templateTextLines(text, size, balancedWidth(text, size, width), maxLines);

interface HeadlineOptions {
    x: number;
    /** The top of the block. */
    y: number;
    width: number;
    size: number;
    subSize?: number;
    anchor?: "start" | "middle";
    maxLines?: number;
    /** Entrance progress of the title and of the subtitle. */
    progress: [number, number];
    titleFill?: string;
    /** Room between the title and the subtitle. */
    subGap?: number;
}

/** The main text and subtitle stacked from `y`; `bottom` is where the block ends. */
export function headline(frame: DesignFrame, look: FamilyLook, options: HeadlineOptions): { node: ReactNode; bottom: number } {
    const { x, y, width, size, subSize = size * 0.5, anchor = "start", maxLines = 2, progress, titleFill = look.ink, subGap = size * 0.2 } = options;
    const { text, subtitle } = frame.params;
    const titleHeight = textBlockHeight(text, size, width, maxLines);
    const textX = anchor === "middle" ? x + width / 2 : x;
    const subTop = y + titleHeight + subGap;
    const subHeight = textBlockHeight(subtitle, subSize, width, 2);
    const node = (
        <>
            <Entrance frame={frame} name="headline-title" progress={progress[0]}>
                <TextBox
                    text={text}
                    x={textX}
                    y={y + size * 0.95}
                    width={balancedWidth(text, size, width)}
                    size={size}
                    weight={700}
                    fill={titleFill}
                    maxLines={maxLines}
                    anchor={anchor}
                    typed={typedShare(frame, 0)}
                />
            </Entrance>
            {subtitle && (
                <Entrance frame={frame} name="headline-subtitle" progress={progress[1]}>
                    <TextBox
                        text={subtitle}
                        x={textX}
                        y={subTop + subSize * 0.95}
                        width={width}
                        size={subSize}
                        fill={look.muted}
                        maxLines={2}
                        anchor={anchor}
                        typed={typedShare(frame, 1)}
                    />
                </Entrance>
            )}
        </>
    );
    return { node, bottom: subtitle ? subTop + subHeight : y + titleHeight };
}

interface BoxProps {
    x: number;
    y: number;
    width: number;
    height: number;
}

/**
 * The block a design lays its type out in. Over video it is a card of the
 * palette's ground behind the type; covering the picture it is only the
 * block's outline, undrawn, so the layout can be measured in both modes.
 */
export function OverVideo({ look, box, radius, progress = 1 }: { look: FamilyLook; box: BoxProps; radius: number; progress?: number }) {
    const shown = look.overlay && progress > 0;
    return (
        <rect
            data-part="panel"
            x={num(box.x)}
            y={num(box.y)}
            width={num(box.width)}
            height={num(box.height)}
            rx={radius}
            fill={shown ? look.ground : "none"}
            fillOpacity={shown ? num(0.9 * Math.min(1, progress * 1.5)) : undefined}
        />
    );
}

/** A stroke drawn along its path for the `progress` share of its length, with round ends. */
export function DrawnPath({ d, progress, stroke, width }: { d: string; progress: number; stroke: string; width: number }) {
    return <SharedStroke d={d} share={progress} stroke={stroke} width={width} />;
}

/** One of the design's items: tests and people count them by this group. */
export function ItemGroup({ index, children }: { index: number; children: ReactNode }) {
    return <g data-item={index}>{children}</g>;
}

/** The root of a family design, naming it and the layout it chose. */
export function DesignRoot({ frame, children }: { frame: DesignFrame; children: ReactNode }) {
    return (
        <g data-design={frame.template.id} data-layout={frame.tall ? "tall" : "wide"}>
            {children}
        </g>
    );
}

/** The credit line, small and muted; over video it sits on a strip of the ground. */
export function Credit({ frame, look, x, y, width, anchor = "start", progress }: CreditProps) {
    const { source } = frame.params;
    if (!source) return null;
    const size = fontSize(frame, 18);
    const shown = Math.min(width, lineWidth(source, size));
    const left = anchor === "middle" ? x + (width - shown) / 2 : anchor === "end" ? x + width - shown : x;
    return (
        <Entrance frame={frame} name="credit" progress={progress}>
            {look.overlay && (
                <rect
                    x={num(left - 12)}
                    y={num(y - size * 1.15)}
                    width={num(shown + 24)}
                    height={num(size * 1.7)}
                    rx={6}
                    fill={look.ground}
                    fillOpacity={0.85}
                />
            )}
            <TextBox
                text={source}
                x={anchor === "middle" ? x + width / 2 : anchor === "end" ? x + width : x}
                y={y}
                width={width}
                size={size}
                fill={look.muted}
                maxLines={1}
                anchor={anchor}
            />
        </Entrance>
    );
}

interface CreditProps {
    frame: DesignFrame;
    look: FamilyLook;
    x: number;
    /** The baseline. */
    y: number;
    width: number;
    anchor?: "start" | "middle" | "end";
    progress: number;
}

/** How wide a single line of `text` is at `size`, counted as text boxes wrap it. */
export const lineWidth = (text: string, size: number) => [...text].reduce((sum, c) => sum + ((c.codePointAt(0) ?? 0) < 256 ? 0.57 : 1), 0) * size;

/** Progress held to 0..1, for opacities of moves that overshoot. */
export const clamp01 = (value: number) => Math.min(1, Math.max(0, value));

export interface BodyBox {
    x: number;
    y: number;
    width: number;
    height: number;
}

/** The headline at the top, the box the design's body fills under it and the credit's baseline below. */
export function headedBody(frame: DesignFrame, look: FamilyLook, progress: [number, number]) {
    const { params, H, tall } = frame;
    const size = fontSize(frame, tall ? 64 : 42);
    const subSize = fontSize(frame, tall ? 32 : 22);
    const top = tall ? Math.max(90, H * 0.1) : 48;
    const head = headline(frame, look, { x: 100, y: top, width: 1000, size, subSize, progress });
    const bottom = tall ? H - Math.max(110, H * 0.09) : H - 40;
    const creditRoom = params.source ? fontSize(frame, 18) * 2.4 : 0;
    const bodyTop = head.bottom + (tall ? 70 : 30);
    const body: BodyBox = { x: 100, y: bodyTop, width: 1000, height: bottom - creditRoom - bodyTop };
    const ground = { x: 72, y: top - 28, width: 1056, height: bottom - top + 40 };
    return { head: head.node, body, creditY: bottom - 6, ground, top };
}
