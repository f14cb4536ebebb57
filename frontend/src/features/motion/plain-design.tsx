// The design every template shows until it has its own: the generic frame's
// panel with the title, subtitle, counter, item rows and source line, each
// entering on its family's beats.
import { beatProgress, panelBox, type DesignFrame } from "./design-frame";
import { counterText, Entrance, Panel, SourceLine, TextBox, Title, typedShare } from "./frame-parts";
import { explainerFull } from "./palettes";
import { groupedNumber } from "./text-layout";

export function PlainDesign({ frame }: { frame: DesignFrame }) {
    const { params, template, palette } = frame;
    const { top, rowGap } = panelBox(frame);
    const paper = frame.family === "explainer" && params.mode === "full";
    const ink = paper ? explainerFull.ink : palette.ink;
    const showsValue = template.fields.includes("value");
    const showsItems = template.fields.includes("items");
    const dataItems = template.category === "数据可视化";
    let y = top + 118;
    const subtitleY = y;
    if (params.subtitle) y += 40;
    const counterY = y + 44;
    if (showsValue) y += 70;
    const rowsTop = y;
    return (
        <g data-design="plain">
            <Entrance frame={frame} name="panel" progress={beatProgress(frame, 0)}>
                <Panel frame={frame} fill={paper ? explainerFull.panel : undefined} />
            </Entrance>
            <Entrance frame={frame} name="title" progress={beatProgress(frame, 0)}>
                <Title frame={frame} ink={ink} typed={typedShare(frame, 0)} />
            </Entrance>
            {params.subtitle && (
                <Entrance frame={frame} name="subtitle" progress={beatProgress(frame, 1)}>
                    <TextBox
                        text={params.subtitle}
                        x={120}
                        y={subtitleY}
                        width={960}
                        size={24}
                        fill={palette.muted}
                        maxLines={1}
                        typed={typedShare(frame, 1)}
                    />
                </Entrance>
            )}
            {showsValue && (
                <Entrance frame={frame} name="counter" progress={beatProgress(frame, 1)}>
                    <TextBox text={counterText(frame)} x={120} y={counterY} width={960} size={56} weight={700} fill={params.accent} maxLines={1} />
                </Entrance>
            )}
            {showsItems &&
                params.items.map((item, index) => {
                    const rowY = rowsTop + index * rowGap + Math.min(34, rowGap * 0.6);
                    const detail = dataItems ? groupedNumber(item.value, 0) + (item.detail ? ` ${item.detail}` : "") : item.detail;
                    return (
                        <Entrance key={index} frame={frame} name={`item-${index}`} progress={beatProgress(frame, 2 + index)}>
                            <g data-item={index}>
                                <rect x={120} y={rowY - 18} width={8} height={22} rx={2} fill={params.accent} />
                                <TextBox
                                    text={item.label}
                                    x={146}
                                    y={rowY}
                                    width={420}
                                    size={26}
                                    weight={600}
                                    fill={ink}
                                    maxLines={1}
                                    typed={typedShare(frame, 2 + index)}
                                />
                                {detail && (
                                    <TextBox
                                        text={detail}
                                        x={590}
                                        y={rowY}
                                        width={490}
                                        size={22}
                                        fill={palette.muted}
                                        maxLines={1}
                                        typed={typedShare(frame, 2 + index)}
                                    />
                                )}
                            </g>
                        </Entrance>
                    );
                })}
            <SourceLine frame={frame} i={0} />
        </g>
    );
}
