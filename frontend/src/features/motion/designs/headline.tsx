// A big headline. The chapter title draws its number's ring and staggers the
// title and subtitle; the news card raises a "快讯" tag over the headline.
import { panelBox, type DesignFrame } from "../design-frame";
import { Entrance, Panel, SourceLine, TextBox, typedShare } from "../frame-parts";
import { num, pictureFont } from "../svg-numbers";
import { templateTextLines } from "../text-layout";
import { DrawnPath, textScale } from "./design-kit";

export function HeadlineDesign({ frame }: { frame: DesignFrame }) {
    const { params, palette, template } = frame;
    const { top, height } = panelBox(frame);
    const news = template.id === "news-card";
    const size = (frame.tall ? 100 : 84) * params.fontScale;
    const lines = templateTextLines(params.text, size, 940, 2);
    const titleY = top + (frame.tall ? 330 : 250) + size * 0.6;
    const subtitleY = titleY + (lines.length - 1) * 1.35 * size + 70 * textScale(frame);
    const ring = frame.progress(0, 0, params.motion.enterDuration * 1.4);
    const tag = frame.progress(0);
    return (
        <g data-design={news ? "news-card" : "title"}>
            <Entrance frame={frame} name="panel" progress={frame.progress(0)}>
                <Panel frame={frame} />
            </Entrance>
            {news ? (
                <g>
                    <rect x={120} y={top + 70} width={num(150 * tag)} height={52} rx={6} fill={params.accent} />
                    <Entrance frame={frame} name="tag" progress={tag}>
                        <text x={145} y={top + 106} fontSize={28} fontWeight={800} fill={palette.panel} {...pictureFont}>
                            快讯
                        </text>
                    </Entrance>
                    <rect x={120} y={num(titleY - size - 30)} width={num(960 * frame.progress(1))} height={3} fill={palette.line} />
                </g>
            ) : (
                <g>
                    <DrawnPath d={`M 190 ${num(top + 70)} a 70 70 0 1 1 -0.1 0`} share={ring} stroke={params.accent} width={8} />
                    <Entrance frame={frame} name="number" progress={frame.progress(0, 0.2)}>
                        <text x={190} y={top + 162} textAnchor="middle" fontSize={64} fontWeight={800} fill={palette.ink} {...pictureFont}>
                            {chapterNumber(params.text)}
                        </text>
                    </Entrance>
                </g>
            )}
            <Entrance frame={frame} name="headline" progress={frame.progress(1)}>
                <TextBox
                    text={params.text}
                    x={120}
                    y={titleY}
                    width={960}
                    size={size}
                    weight={800}
                    fill={palette.ink}
                    maxLines={2}
                    typed={typedShare(frame, 1)}
                />
            </Entrance>
            {params.subtitle && (
                <Entrance frame={frame} name="subtitle" progress={frame.progress(2)}>
                    {!news && <rect x={120} y={num(subtitleY - 26 * textScale(frame))} width={6} height={num(32 * textScale(frame))} fill={params.accent} />}
                    <TextBox
                        text={params.subtitle}
                        x={news ? 120 : 142}
                        y={subtitleY}
                        width={940}
                        size={34 * textScale(frame)}
                        fill={palette.muted}
                        maxLines={2}
                    />
                </Entrance>
            )}
            {news && <SourceLine frame={frame} i={3} />}
            {!news && <rect x={120} y={num(top + height - 60)} width={num(200 * frame.progress(3))} height={4} fill={params.accent} />}
        </g>
    );
}

const chineseDigits = "零一二三四五六七八九十";

/** The chapter's number from its title ("第一章" → 1), else 1. */
function chapterNumber(text: string): string {
    const digits = /\d+/.exec(text);
    if (digits) return digits[0].padStart(2, "0");
    const chinese = /第([零一二三四五六七八九十])/.exec(text);
    return String(chinese ? Math.max(1, chineseDigits.indexOf(chinese[1])) : 1).padStart(2, "0");
}
