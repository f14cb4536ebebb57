// A picture shown as evidence. The evidence card frames the screenshot and
// circles its key part with a marker; the browser card puts it in a window
// with its address bar. Without a picture, grey lines stand for the page.
import { panelBox, type DesignFrame } from "../design-frame";
import { Entrance, Panel, SourceLine, TextBox, typedShare } from "../frame-parts";
import { num } from "../svg-numbers";
import { contentTop, PanelHead } from "./design-kit";
import { roundedRectLength, shareDash } from "../path-length";

export function EvidenceDesign({ frame }: { frame: DesignFrame }) {
    const { params, palette, template } = frame;
    const browser = template.id === "browser-card";
    const { top, height } = panelBox(frame);
    const first = contentTop(frame) + 10;
    const box = { x: 120, y: first, width: 960, height: top + height - (params.source ? 70 : 40) - first };
    const bar = browser ? 52 : 0;
    const picture = { x: box.x, y: box.y + bar, width: box.width, height: box.height - bar };
    const opened = frame.progress(2);
    const mark = frame.progress(3, 0.3, params.motion.enterDuration * 1.2);
    const clip = frame.ids("evidence-picture");
    const spot = {
        x: picture.x + picture.width * 0.12,
        y: picture.y + picture.height * 0.32,
        width: picture.width * 0.56,
        height: Math.min(110, picture.height * 0.24),
    };
    return (
        <g data-design={template.id}>
            <Entrance frame={frame} name="panel" progress={frame.progress(0)}>
                <Panel frame={frame} />
            </Entrance>
            <PanelHead frame={frame} />
            <Entrance frame={frame} name="picture" progress={opened} pivot={[600, box.y + box.height / 2]}>
                <rect
                    x={box.x}
                    y={num(box.y)}
                    width={box.width}
                    height={num(box.height)}
                    rx={12}
                    fill={palette.background}
                    stroke={palette.line}
                    strokeWidth={2}
                />
                {browser && (
                    <g>
                        {["#ff6b5f", "#ffc14d", "#35c76a"].map((colour, index) => (
                            <circle key={colour} cx={150 + index * 28} cy={num(box.y + 26)} r={8} fill={colour} />
                        ))}
                        <rect x={250} y={num(box.y + 10)} width={800} height={32} rx={16} fill={palette.panel} stroke={palette.line} />
                        <TextBox
                            text={params.source ? addressOf(params.source) : "https://"}
                            x={272}
                            y={box.y + 33}
                            width={760}
                            size={18}
                            fill={palette.muted}
                            maxLines={1}
                            typed={typedShare(frame, 2)}
                        />
                    </g>
                )}
                <clipPath id={clip}>
                    <rect x={picture.x} y={num(picture.y)} width={picture.width} height={num(picture.height)} rx={browser ? 0 : 12} />
                </clipPath>
                {frame.imageUrl ? (
                    <image
                        href={frame.imageUrl}
                        x={picture.x}
                        y={num(picture.y)}
                        width={picture.width}
                        height={num(picture.height)}
                        preserveAspectRatio="xMidYMid slice"
                        clipPath={`url(#${clip})`}
                    />
                ) : (
                    <PageLines frame={frame} x={picture.x} y={picture.y} width={picture.width} height={picture.height} />
                )}
            </Entrance>
            <rect x={num(spot.x)} y={num(spot.y)} width={num(spot.width * mark)} height={num(spot.height)} rx={8} fill={params.accent} fillOpacity={0.28} />
            {mark > 0 && (
                <rect
                    x={num(spot.x - 6)}
                    y={num(spot.y - 6)}
                    width={num(spot.width + 12)}
                    height={num(spot.height + 12)}
                    rx={12}
                    fill="none"
                    stroke={params.accent}
                    strokeWidth={5}
                    strokeDasharray={shareDash(roundedRectLength(spot.width + 12, spot.height + 12, 12), mark)}
                />
            )}
            <SourceLine frame={frame} i={4} />
        </g>
    );
}

/** The credit as an address: its text before any "·", spaces removed. */
function addressOf(source: string): string {
    return source.split("·")[0].trim().replace(/\s+/g, "");
}

function PageLines({ frame, x, y, width, height }: { frame: DesignFrame; x: number; y: number; width: number; height: number }) {
    const rows = Math.max(2, Math.floor((height - 60) / 48));
    return (
        <g fill={frame.palette.secondary} fillOpacity={0.45}>
            <rect x={x + 40} y={num(y + 36)} width={width * 0.45} height={22} rx={6} fillOpacity={0.9} />
            {Array.from({ length: rows }, (_, index) => (
                <rect key={index} x={x + 40} y={num(y + 90 + index * 48)} width={num((width - 80) * (index % 3 === 2 ? 0.6 : 0.92))} height={14} rx={7} />
            ))}
        </g>
    );
}
