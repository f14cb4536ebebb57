// signature-cutout: a poster of paper cut-outs stuck on slightly askew, one
// layer after another, the headline on the top sheet and a hand-drawn stroke under it.
import type { DesignFrame } from "../design-frame";
import { num } from "../svg-numbers";
import { clamp01, Credit, DesignRoot, DrawnPath, familyLook, fontSize, headline, textBlockHeight } from "./family-kit";
import { signatureMoves } from "./signature-moves";

export function CutoutDesign({ frame }: { frame: DesignFrame }) {
    const look = familyLook(frame);
    const { beat, spring } = signatureMoves(frame);
    const { params, H, tall } = frame;
    const width = tall ? 960 : 820;
    const x = (1200 - width) / 2;
    const pad = tall ? 70 : 56;
    const size = fontSize(frame, tall ? 112 : 72);
    const subSize = fontSize(frame, tall ? 38 : 30);
    const inner = width - 2 * pad;
    const titleHeight = textBlockHeight(params.text, size, inner, 3);
    const subHeight = params.subtitle ? 56 + textBlockHeight(params.subtitle, subSize, inner, 2) : 0;
    const height = titleHeight + subHeight + 2 * pad + 24;
    const y = Math.max(70, (H - height - (params.source ? 60 : 0)) / 2);
    const cx = x + width / 2;
    const cy = y + height / 2;
    // Each sheet turns from a wider angle to its own as it is stuck down.
    const sheet = (n: number, angle: number, dx: number, dy: number, fill: string, part: string) => {
        const stuck = spring(n);
        if (stuck <= 0) return null;
        const turn = angle * (1 + 3 * (1 - stuck));
        return (
            <g data-part={part} opacity={num(clamp01(stuck * 1.6))} transform={`rotate(${num(turn)} ${num(cx)} ${num(cy)})`}>
                <rect data-part={part === "sheet-top" ? "panel" : undefined} x={num(x + dx)} y={num(y + dy)} width={width} height={num(height)} fill={fill} />
            </g>
        );
    };
    const head = headline(frame, look, {
        x: x + pad,
        y: y + pad,
        width: inner,
        size,
        subSize,
        anchor: "middle",
        maxLines: 3,
        subGap: 56,
        progress: [beat(1.2), beat(2)],
    });
    // The stroke runs under the title, wavering like a pen's.
    const lineY = y + pad + titleHeight + 22;
    const [start, end] = [x + pad + inner * 0.12, x + pad + inner * 0.88];
    const stroke = `M${num(start)} ${num(lineY)} C${num(start + (end - start) * 0.3)} ${num(lineY - 16)} ${num(start + (end - start) * 0.62)} ${num(lineY + 14)} ${num(end)} ${num(lineY - 6)}`;
    return (
        <DesignRoot frame={frame}>
            {sheet(0, -4, 26, 22, look.accent, "sheet-accent")}
            {sheet(0.6, 2.5, -18, -14, look.line, "sheet-under")}
            {sheet(1, -1, 0, 0, look.surface, "sheet-top")}
            {head.node}
            <DrawnPath d={stroke} progress={beat(3, 1.2)} stroke={look.accent} width={9} />
            <Credit frame={frame} look={look} x={x} y={y + height + 52} width={width} anchor="middle" progress={beat(3.5)} />
        </DesignRoot>
    );
}
