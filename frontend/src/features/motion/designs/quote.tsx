// A quotation on a card. The quote card opens with a large quotation mark,
// lines uncovered one after another and the credit last; the social post
// shows an account header, the post's text and a row of reactions.
import { panelBox, type DesignFrame } from "../design-frame";
import { Entrance, Panel, SourceLine, TextBox, typedShare } from "../frame-parts";
import { num, pictureFont } from "../svg-numbers";
import { templateTextLines } from "../text-layout";
import { initialOf } from "./design-kit";

export function QuoteDesign({ frame }: { frame: DesignFrame }) {
    const { params, palette, template } = frame;
    const { top, height } = panelBox(frame);
    const social = template.id === "social-post";
    const size = (frame.tall ? 64 : 50) * params.fontScale;
    const lines = templateTextLines(params.text, size, 920, 4);
    const textTop = top + (social ? 200 : 150) + (frame.tall ? 60 : 0);
    const credit = textTop + lines.length * 1.35 * size + 20;
    const handle = params.source || params.subtitle;
    return (
        <g data-design={social ? "social-post" : "quote-card"}>
            <Entrance frame={frame} name="panel" progress={frame.progress(0)} pivot={[600, top + height / 2]}>
                <Panel frame={frame} />
            </Entrance>
            {social ? (
                <Entrance frame={frame} name="account" progress={frame.progress(0, 0.1)}>
                    <circle cx={160} cy={top + 90} r={40} fill={params.accent} />
                    <text x={160} y={top + 104} textAnchor="middle" fontSize={38} fontWeight={700} fill={palette.panel} {...pictureFont}>
                        {initialOf(handle.replace(/^@/, ""))}
                    </text>
                    <TextBox text={handle} x={220} y={top + 84} width={700} size={28} weight={700} fill={palette.ink} maxLines={1} />
                    <TextBox text="刚刚 · 公开" x={220} y={top + 118} width={500} size={20} fill={palette.muted} maxLines={1} />
                </Entrance>
            ) : (
                <Entrance frame={frame} name="mark" progress={frame.progress(0)} pivot={[150, top + 90]}>
                    <text x={120} y={top + 150} fontSize={150} fontWeight={800} fill={params.accent} {...pictureFont}>
                        “
                    </text>
                </Entrance>
            )}
            {lines.map((line, index) => (
                <Entrance key={index} frame={frame} name={`line-${index}`} progress={frame.progress(1 + index)}>
                    <TextBox
                        text={line}
                        x={140}
                        y={textTop + index * 1.35 * size}
                        width={960}
                        size={size}
                        weight={700}
                        fill={palette.ink}
                        maxLines={1}
                        typed={typedShare(frame, 1 + index)}
                    />
                </Entrance>
            ))}
            {params.subtitle && (social ? params.source : true) && (
                <Entrance frame={frame} name="credit" progress={frame.progress(1 + lines.length)}>
                    {!social && <rect x={140} y={num(credit + 12)} width={48} height={4} fill={params.accent} />}
                    <TextBox text={params.subtitle} x={social ? 140 : 204} y={credit + 24} width={860} size={26} fill={palette.muted} maxLines={1} />
                </Entrance>
            )}
            {social && <Reactions frame={frame} y={top + height - 70} />}
            {!social && <SourceLine frame={frame} i={2 + lines.length} />}
        </g>
    );
}

const reactions = ["♥ 1.2万", "评论 386", "↗ 分享"];

function Reactions({ frame, y }: { frame: DesignFrame; y: number }) {
    return (
        <Entrance frame={frame} name="reactions" progress={frame.progress(4, 0.2)}>
            <line x1={120} x2={1080} y1={y - 40} y2={y - 40} stroke={frame.palette.line} strokeWidth={1.5} />
            {reactions.map((reaction, index) => (
                <TextBox
                    key={reaction}
                    text={reaction}
                    x={140 + index * 300}
                    y={y}
                    width={260}
                    size={24}
                    fill={index === 0 ? frame.params.accent : frame.palette.muted}
                    maxLines={1}
                />
            ))}
        </Entrance>
    );
}
