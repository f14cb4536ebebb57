// signature-nameplate: a paper strip unrolls sideways over the lower part of
// the picture; the name enters first, the role a beat later.
import type { DesignFrame } from "../design-frame";
import { Entrance, TextBox, typedShare } from "../frame-parts";
import { num } from "../svg-numbers";
import { Credit, DesignRoot, familyLook, fontSize, textBlockHeight } from "./family-kit";
import { explainerMoves } from "./explainer-moves";

export function NameplateDesign({ frame }: { frame: DesignFrame }) {
    const look = familyLook(frame);
    const { beat } = explainerMoves(frame);
    const { params, H, tall, ids } = frame;
    const width = tall ? 1000 : 780;
    const x = params.placement === "center" ? (1200 - width) / 2 : 100;
    const pad = tall ? 50 : 36;
    const nameSize = fontSize(frame, tall ? 84 : 64);
    const roleSize = fontSize(frame, tall ? 38 : 28);
    const inner = width - 2 * pad - 20;
    const roleHeight = params.subtitle ? 14 + textBlockHeight(params.subtitle, roleSize, inner, 1) : 0;
    const height = 2 * pad + nameSize * 1.2 + roleHeight;
    const y = tall ? H * 0.7 : H - 70 - height - (params.source ? 36 : 0);
    const strip = beat(0);
    const stripWidth = width * strip;
    const clip = ids("nameplate-strip");
    return (
        <DesignRoot frame={frame}>
            {strip > 0 && (
                <g data-part="strip">
                    <rect x={x + 10} y={num(y + 12)} width={num(stripWidth)} height={num(height)} fill="#000000" fillOpacity={0.16} />
                    <rect
                        data-part="panel"
                        x={x}
                        y={num(y)}
                        width={num(stripWidth)}
                        height={num(height)}
                        rx={Math.min(params.radius, 12)}
                        fill={look.surface}
                    />
                    <rect x={x} y={num(y)} width={14} height={num(height)} fill={look.accent} />
                </g>
            )}
            <clipPath id={clip}>
                <rect x={x} y={num(y)} width={num(stripWidth)} height={num(height)} />
            </clipPath>
            <g clipPath={`url(#${clip})`}>
                <Entrance frame={frame} name="name" progress={beat(0.35)}>
                    <TextBox
                        text={params.text}
                        x={x + pad + 20}
                        y={y + pad + nameSize * 0.95}
                        width={inner}
                        size={nameSize}
                        weight={750}
                        fill={look.ink}
                        maxLines={1}
                        typed={typedShare(frame, 0)}
                    />
                </Entrance>
                {params.subtitle && (
                    <Entrance frame={frame} name="role" progress={beat(0.9)}>
                        <TextBox
                            text={params.subtitle}
                            x={x + pad + 20}
                            y={y + pad + nameSize * 1.2 + 14 + roleSize * 0.95}
                            width={inner}
                            size={roleSize}
                            fill={look.muted}
                            maxLines={1}
                            typed={typedShare(frame, 1)}
                        />
                    </Entrance>
                )}
            </g>
            <Credit frame={frame} look={look} x={x} y={y + height + 40} width={width} progress={beat(1.4)} />
        </DesignRoot>
    );
}
