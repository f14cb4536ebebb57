// A conversation with nothing in it yet: the tagline, two lines of help and
// the suggestions that put a request into the composer.
import { translate } from "../../language/language";
import { taglineKey } from "../../language/message-table";

/** The suggestions that put a request into the composer, as [button, request]. */
export const suggestions: readonly (readonly [string, string])[] = [
    ["帮我理顺口播主线", "保留完整主线，删除重复和跑题，时长由内容决定。"],
    ["剪掉安静的部分", "检测时间线上的静音片段，剪掉安静的部分，让节奏更紧凑。"],
    ["给口播加讲解动画", "根据这段口播的内容，加一些合适的讲解动画，保持人声和叙事节奏。"],
    ["配一个背景音乐", "给这段视频配上背景音乐，音量压到人声之下，结尾淡出。"],
    ["剪一分钟高光集锦", "把素材剪成 60 秒以内的高光集锦，保留最有信息量的部分。"],
    ["先留一段开场", "只保留开头 30 秒作为开场，删除后面的内容。"],
];

interface EmptyConversationProps {
    disabled: boolean;
    onSuggest: (request: string) => void;
    /** Opens the image tab; absent until the generation screens are there. */
    onImages?: () => void;
}

export function EmptyConversation({ disabled, onSuggest, onImages }: EmptyConversationProps) {
    return (
        <div className="empty-conversation">
            <h2 className="empty-conversation__tagline">{translate(taglineKey)}</h2>
            <p>{translate("把素材放进项目，说说你的想法。")}</p>
            <p>{translate("在右侧查看结果，随时继续调整。")}</p>
            <div className="empty-conversation__suggestions">
                <button type="button" disabled={disabled || !onImages} onClick={onImages}>
                    {translate("生成项目图片")}
                </button>
                {suggestions.map(([label, request]) => (
                    <button key={label} type="button" disabled={disabled} onClick={() => onSuggest(translate(request))}>
                        {translate(label)}
                    </button>
                ))}
            </div>
        </div>
    );
}
