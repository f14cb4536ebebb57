// motion-wipe: two pictures share one window; it opens from its middle, a
// divider moves across uncovering the second, then both hold. Without
// project pictures it shows a sample landscape, plain before and coloured after.
import type { DesignFrame } from "../design-frame";
import { TextBox } from "../frame-parts";
import { contemporaryTiming } from "../motion-progress";
import { num } from "../svg-numbers";
import { clamp01, Credit, DesignRoot, familyLook, fontSize, lineWidth, headline, ItemGroup, OverVideo, textBlockHeight, type FamilyLook } from "./family-kit";

interface Box {
    x: number;
    y: number;
    width: number;
    height: number;
}

/** A calm landscape in place of a picture not given: greys for the first, the accent's colours for the second. */
function SampleLandscape({ box, look, coloured }: { box: Box; look: FamilyLook; coloured: boolean }) {
    const { x, y, width, height } = box;
    const hill = (from: number, peak: number, to: number) =>
        `M${num(x + width * from)} ${num(y + height)} Q${num(x + (width * (from + to)) / 2)} ${num(y + height * peak)} ${num(x + width * to)} ${num(y + height)} Z`;
    const [sky, sun, far, near] = coloured ? ["#bfe3f2", look.accent, "#7fb59a", "#3f7d5c"] : ["#d9dcde", "#f4f4f2", "#a3a8ab", "#6d7377"];
    return (
        <g data-part={coloured ? "sample-after" : "sample-before"}>
            <rect x={num(x)} y={num(y)} width={num(width)} height={num(height)} fill={sky} />
            <circle cx={num(x + width * 0.72)} cy={num(y + height * 0.3)} r={num(Math.min(width, height) * 0.11)} fill={sun} />
            <path d={hill(-0.2, 0.3, 0.78)} fill={far} />
            <path d={hill(0.28, 0.45, 1.3)} fill={near} />
        </g>
    );
}

function Picture({ url, box, look, coloured }: { url?: string; box: Box; look: FamilyLook; coloured: boolean }) {
    if (!url) return <SampleLandscape box={box} look={look} coloured={coloured} />;
    return <image href={url} x={num(box.x)} y={num(box.y)} width={num(box.width)} height={num(box.height)} preserveAspectRatio="xMidYMid slice" />;
}

export function WipeDesign({ frame }: { frame: DesignFrame }) {
    const look = familyLook(frame);
    const timing = contemporaryTiming(frame.clock);
    const { params, H, tall, ids } = frame;
    const secondUrl = frame.imageSources[params.secondImageAssetId]?.url;
    const [firstUrl, laterUrl] = frame.imageUrl && secondUrl ? [frame.imageUrl, secondUrl] : [undefined, undefined];
    const size = fontSize(frame, tall ? 60 : 40);
    const subSize = fontSize(frame, tall ? 30 : 22);
    const headHeight = textBlockHeight(params.text, size, 1000, 2) + (params.subtitle ? size * 0.2 + textBlockHeight(params.subtitle, subSize, 1000, 2) : 0);
    const windowWidth = Math.min(tall ? 1040 : 1000, ((H - 160 - headHeight) * 16) / 9);
    const windowHeight = tall ? Math.min(H - headHeight - 360, windowWidth * 1.15) : (windowWidth * 9) / 16;
    const total = headHeight + 32 + windowHeight + 40;
    const top = Math.max(40, (H - total) / 2);
    const box = { x: (1200 - windowWidth) / 2, y: top + headHeight + 32, width: windowWidth, height: windowHeight };
    const open = timing.progress(0);
    const shown = { ...box, x: box.x + (box.width * (1 - open)) / 2, width: box.width * open };
    // The divider runs over counterDuration seconds once the window is open.
    const travelPhase = clamp01((timing.phase - 1.2) / (params.motion.counterDuration / timing.unit));
    const travel = params.motion.entrance === "none" ? 1 : 1 - (1 - travelPhase) ** 3;
    const split = box.x + box.width * (1 - travel * 0.5);
    const windowClip = ids("wipe-window");
    const afterClip = ids("wipe-after");
    const head = headline(frame, look, { x: 100, y: top, width: 1000, size, subSize, anchor: "middle", progress: [timing.progress(0), timing.progress(0.6)] });
    const chip = fontSize(frame, tall ? 28 : 20);
    return (
        <DesignRoot frame={frame}>
            <OverVideo look={look} box={{ x: 72, y: top - 24, width: 1056, height: headHeight + 48 }} radius={params.radius} progress={open} />
            {head.node}
            <clipPath id={windowClip}>
                <rect x={num(shown.x)} y={num(shown.y)} width={num(Math.max(0, shown.width))} height={num(shown.height)} rx={params.radius} />
            </clipPath>
            <clipPath id={afterClip}>
                <rect x={num(split)} y={num(box.y)} width={num(box.x + box.width - split)} height={num(box.height)} />
            </clipPath>
            {open > 0 && (
                <g clipPath={`url(#${windowClip})`}>
                    <Picture url={firstUrl} box={box} look={look} coloured={false} />
                    <g clipPath={`url(#${afterClip})`}>
                        <Picture url={laterUrl} box={box} look={look} coloured />
                    </g>
                    <rect x={num(split - 3)} y={num(box.y)} width={6} height={num(box.height)} fill={look.accent} />
                    <circle data-part="divider" cx={num(split)} cy={num(box.y + box.height / 2)} r={24} fill={look.accent} />
                    <path
                        d={`M${num(split - 8)} ${num(box.y + box.height / 2 - 9)} l-9 9 l9 9 M${num(split + 8)} ${num(box.y + box.height / 2 - 9)} l9 9 l-9 9`}
                        fill="none"
                        stroke={look.onAccent}
                        strokeWidth={4}
                    />
                    {params.items.slice(0, 2).map((item, index) => {
                        const words = item.detail ? `${item.label} · ${item.detail}` : item.label;
                        const chipWidth = Math.min(box.width * 0.44, lineWidth(words, chip) + 36);
                        const chipX = index === 0 ? box.x + 18 : box.x + box.width - 18 - chipWidth;
                        return (
                            <ItemGroup key={index} index={index}>
                                <g opacity={num(timing.progress(1 + index * 0.5))}>
                                    <rect
                                        x={num(chipX)}
                                        y={num(box.y + 18)}
                                        width={num(chipWidth)}
                                        height={num(chip * 1.8)}
                                        rx={num(chip * 0.9)}
                                        fill={look.surface}
                                        fillOpacity={0.92}
                                    />
                                    <TextBox
                                        text={words}
                                        x={chipX + 18}
                                        y={box.y + 18 + chip * 1.22}
                                        width={chipWidth - 30}
                                        size={chip}
                                        weight={600}
                                        fill={look.ink}
                                        maxLines={1}
                                    />
                                </g>
                            </ItemGroup>
                        );
                    })}
                </g>
            )}
            <rect
                x={num(shown.x)}
                y={num(shown.y)}
                width={num(Math.max(0, shown.width))}
                height={num(shown.height)}
                rx={params.radius}
                fill="none"
                stroke={look.surface}
                strokeWidth={4}
            />
            <Credit frame={frame} look={look} x={box.x} y={box.y + box.height + 33} width={box.width - 12} anchor="end" progress={timing.progress(2)} />
        </DesignRoot>
    );
}
