// signature-prism: folded facets turn in, in tints of the accent and set one
// behind the other, before the chapter title and its subtitle enter a beat apart.
import type { DesignFrame } from "../design-frame";
import { num } from "../svg-numbers";
import { clamp01, Credit, DesignRoot, familyLook, fontSize, headline, OverVideo, textBlockHeight } from "./family-kit";
import { signatureMoves } from "./signature-moves";

const facets = [
    { angle: -20, opacity: 0.35, scale: 1.15 },
    { angle: 15, opacity: 0.6, scale: 0.9 },
    { angle: 50, opacity: 0.95, scale: 0.62 },
];

export function PrismDesign({ frame }: { frame: DesignFrame }) {
    const look = familyLook(frame);
    const { beat, spring } = signatureMoves(frame);
    const { params, H, tall } = frame;
    const size = fontSize(frame, tall ? 116 : 76);
    const subSize = fontSize(frame, tall ? 36 : 30);
    const [x, width] = tall ? [100, 1000] : [100, 600];
    const titleHeight = textBlockHeight(params.text, size, width, 3);
    const blockHeight = titleHeight + (params.subtitle ? 24 + textBlockHeight(params.subtitle, subSize, width, 2) : 0) + (params.source ? 60 : 0);
    const [cx, cy, r] = tall ? [600, H * 0.3, 330] : [860, H / 2, Math.min(230, H * 0.36)];
    const top = tall ? H * 0.52 : Math.max(50, (H - blockHeight) / 2);
    const head = headline(frame, look, { x, y: top, width, size, subSize, maxLines: 3, subGap: 24, progress: [beat(1.4), beat(2.2)] });
    return (
        <DesignRoot frame={frame}>
            {facets.map((facet, index) => {
                const fold = spring(index * 0.6);
                if (fold <= 0) return null;
                // Each facet opens out from a smaller, turned triangle to its place.
                const turn = facet.angle + 60 * (1 - fold);
                const reach = r * facet.scale * (0.6 + 0.4 * fold);
                const points = [0, 1, 2]
                    .map((k) => {
                        const a = ((turn + k * 120) * Math.PI) / 180;
                        return `${num(cx + Math.cos(a) * reach)},${num(cy + Math.sin(a) * reach)}`;
                    })
                    .join(" ");
                return <polygon key={index} data-part="facet" points={points} fill={look.accent} fillOpacity={num(facet.opacity * clamp01(fold))} />;
            })}
            <OverVideo look={look} box={{ x: x - 36, y: top - 32, width: width + 72, height: blockHeight + 64 }} radius={params.radius} progress={beat(1)} />
            {head.node}
            <Credit frame={frame} look={look} x={x} y={head.bottom + 46} width={width} progress={beat(3)} />
        </DesignRoot>
    );
}
