// A guest's card: the portrait (or an initial) scales in, the name and role
// follow, then the introduction's rows unfold one by one.
import { panelBox, type DesignFrame } from "../design-frame";
import { Entrance, Panel, TextBox, typedShare } from "../frame-parts";
import { num, pictureFont } from "../svg-numbers";
import { initialOf, textScale } from "./design-kit";

export function SpeakerCardDesign({ frame }: { frame: DesignFrame }) {
    const { params, palette } = frame;
    const { top, height } = panelBox(frame);
    const scale = textScale(frame);
    const radius = frame.tall ? 150 : 120;
    // Wide: the portrait beside the text; tall: above it.
    const [cx, cy] = frame.tall ? [600, top + 70 + radius] : [130 + radius, top + height / 2];
    const textX = frame.tall ? 140 : cx + radius + 50;
    const textWidth = 1060 - textX;
    let y = frame.tall ? cy + radius + 80 : top + 120;
    const nameY = y;
    y += 56 * scale;
    const roleY = y;
    y += (params.subtitle ? 40 : 0) * scale + 30;
    const rowGap = Math.min(62 * scale, (top + height - 40 - y) / Math.max(1, params.items.length));
    const clip = frame.ids("speaker-portrait");
    return (
        <g data-design="speaker-card">
            <Entrance frame={frame} name="panel" progress={frame.progress(0)}>
                <Panel frame={frame} />
            </Entrance>
            <Entrance frame={frame} name="portrait" progress={frame.progress(1)} pivot={[cx, cy]}>
                <g transform={`translate(${num(cx)} ${num(cy)}) scale(${num(0.7 + 0.3 * frame.progress(1))}) translate(${num(-cx)} ${num(-cy)})`}>
                    <clipPath id={clip}>
                        <circle cx={num(cx)} cy={num(cy)} r={radius} />
                    </clipPath>
                    <circle cx={num(cx)} cy={num(cy)} r={radius} fill={palette.secondary} fillOpacity={0.35} />
                    {frame.imageUrl ? (
                        <image
                            href={frame.imageUrl}
                            x={num(cx - radius)}
                            y={num(cy - radius)}
                            width={radius * 2}
                            height={radius * 2}
                            preserveAspectRatio="xMidYMid slice"
                            clipPath={`url(#${clip})`}
                        />
                    ) : (
                        <text
                            x={num(cx)}
                            y={num(cy + radius * 0.3)}
                            textAnchor="middle"
                            fontSize={radius * 0.9}
                            fontWeight={700}
                            fill={palette.ink}
                            {...pictureFont}
                        >
                            {initialOf(params.text)}
                        </text>
                    )}
                    <circle cx={num(cx)} cy={num(cy)} r={radius} fill="none" stroke={params.accent} strokeWidth={6} />
                </g>
            </Entrance>
            <Entrance frame={frame} name="name" progress={frame.progress(2)}>
                <TextBox
                    text={params.text}
                    x={textX}
                    y={nameY}
                    width={textWidth}
                    size={52 * scale}
                    weight={700}
                    fill={palette.ink}
                    maxLines={1}
                    typed={typedShare(frame, 2)}
                />
            </Entrance>
            {params.subtitle && (
                <Entrance frame={frame} name="role" progress={frame.progress(3)}>
                    <TextBox text={params.subtitle} x={textX} y={roleY} width={textWidth} size={28 * scale} weight={600} fill={params.accent} maxLines={1} />
                </Entrance>
            )}
            {params.items.map((item, index) => (
                <Entrance key={index} frame={frame} name={`row-${index}`} progress={frame.progress(4 + index)}>
                    <g data-item={index}>
                        <rect x={textX} y={num(y + index * rowGap)} width={textWidth} height={1.5} fill={palette.line} />
                        <TextBox
                            text={item.label}
                            x={textX}
                            y={y + index * rowGap + 38 * scale}
                            width={200 * scale}
                            size={24 * scale}
                            fill={palette.muted}
                            maxLines={1}
                        />
                        <TextBox
                            text={item.detail}
                            x={textX + 220 * scale}
                            y={y + index * rowGap + 38 * scale}
                            width={textWidth - 220 * scale}
                            size={24 * scale}
                            weight={600}
                            fill={palette.ink}
                            maxLines={1}
                        />
                    </g>
                </Entrance>
            ))}
        </g>
    );
}
