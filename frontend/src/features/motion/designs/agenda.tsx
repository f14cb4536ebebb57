// A numbered agenda. The chapter overview lists what comes with a highlight
// travelling to the first entry; the recap lists the points and ends with
// an action button uncovered under them.
import { panelBox, type DesignFrame } from "../design-frame";
import { Entrance, Panel, TextBox, typedShare } from "../frame-parts";
import { num, pictureFont } from "../svg-numbers";
import { PanelHead, textScale } from "./design-kit";
import { rowLayout } from "./item-rows";

export function AgendaDesign({ frame }: { frame: DesignFrame }) {
    const { params, palette, template } = frame;
    const recap = template.id === "recap-cta";
    const { top, height } = panelBox(frame);
    const button = (frame.tall ? 96 : 76) * params.fontScale;
    const { rowTop, gap, size } = rowLayout(frame, recap ? button + 60 : 40);
    const highlight = frame.progress(params.items.length + 1);
    const count = params.items.length;
    const cta = frame.progress(count + 1, 0.1);
    return (
        <g data-design={recap ? "recap-cta" : "chapter-overview"}>
            <Entrance frame={frame} name="panel" progress={frame.progress(0)}>
                <Panel frame={frame} />
            </Entrance>
            <PanelHead frame={frame} subtitle={false} />
            {!recap && (
                <rect
                    x={104}
                    y={num(rowTop(0) + gap * 0.1)}
                    width={num(992 * highlight)}
                    height={num(gap * 0.8)}
                    rx={10}
                    fill={params.accent}
                    fillOpacity={0.22}
                />
            )}
            {params.items.map((item, index) => {
                const cy = rowTop(index) + gap / 2;
                return (
                    <Entrance key={index} frame={frame} name={`entry-${index}`} progress={frame.progress(1 + index)}>
                        <g data-item={index}>
                            <text
                                x={120}
                                y={num(cy + size * 0.4)}
                                fontSize={num(size * 1.1)}
                                fontWeight={800}
                                fill={recap ? params.accent : palette.muted}
                                {...pictureFont}
                            >
                                {recap ? "✓" : String(index + 1).padStart(2, "0")}
                            </text>
                            <TextBox
                                text={item.detail ? `${item.label}  ${item.detail}` : item.label}
                                x={120 + size * 2.2}
                                y={cy + size * 0.36}
                                width={960 - size * 2.2}
                                size={size}
                                weight={index === 0 && !recap ? 750 : 600}
                                fill={palette.ink}
                                maxLines={1}
                                typed={typedShare(frame, 1 + index)}
                            />
                            {index < count - 1 && (
                                <line x1={120} x2={1080} y1={num(rowTop(index + 1))} y2={num(rowTop(index + 1))} stroke={palette.line} strokeWidth={1} />
                            )}
                        </g>
                    </Entrance>
                );
            })}
            {recap && (
                <g>
                    <clipPath id={frame.ids("cta")}>
                        <rect x={120} y={num(top + height - button - 40)} width={num(960 * cta)} height={num(button)} />
                    </clipPath>
                    <g clipPath={`url(#${frame.ids("cta")})`}>
                        <rect x={120} y={num(top + height - button - 40)} width={960} height={num(button)} rx={num(button / 2)} fill={params.accent} />
                        <TextBox
                            text={`${params.subtitle || params.text}  →`}
                            x={600}
                            y={top + height - 40 - button / 2 + 11 * textScale(frame)}
                            width={880}
                            size={30 * textScale(frame)}
                            weight={750}
                            fill="#182625"
                            anchor="middle"
                            maxLines={1}
                        />
                    </g>
                </g>
            )}
        </g>
    );
}
