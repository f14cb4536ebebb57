import { memo, useRef, useState } from "react";
import { formatClock } from "../../bridge/media-url";
import { translate } from "../../language/language";
import type { Caption } from "../../model/timeline";
import { MarkedText } from "../player/caption-overlay";

interface CaptionRowProps {
    caption: Caption;
    /** Where the row stands in its list. */
    top: number;
    editable: boolean;
    onSeek: (time: number) => void;
    onChange: (id: string, text: string) => void;
    onDelete: (id: string) => void;
    /** Told when the field opens and closes, so that the list keeps the row drawn meanwhile. */
    onEditing: (id: string, editing: boolean) => void;
}

/**
 * One caption: its start (seeks), its text (edits in place) and its delete
 * button. Drawn again only when its own props change, so scrolling a long
 * list draws only the rows that come into reach.
 */
export const CaptionRow = memo(function CaptionRow({ caption, top, editable, onSeek, onChange, onDelete, onEditing }: CaptionRowProps) {
    const [draft, setDraft] = useState<string | undefined>(undefined);
    // The field's end is handled once: Enter or Esc removes it, and its blur must not commit again.
    const editing = useRef(false);
    const begin = () => {
        editing.current = true;
        onEditing(caption.id, true);
        setDraft(caption.text);
    };
    const finish = (text: string | undefined) => {
        if (!editing.current) return;
        editing.current = false;
        onEditing(caption.id, false);
        setDraft(undefined);
        if (text !== undefined && text !== caption.text) onChange(caption.id, text);
    };
    return (
        <li className="caption-row" data-row-key={caption.id} style={{ top }}>
            <button type="button" className="caption-row__time" onClick={() => onSeek(caption.start)}>
                {formatClock(caption.start)}
            </button>
            {draft === undefined ? (
                <button
                    type="button"
                    className="caption-row__text"
                    data-hint={translate("点击编辑文字")}
                    aria-description={translate("点击编辑文字")}
                    disabled={!editable}
                    onClick={begin}
                >
                    <MarkedText caption={caption} />
                </button>
            ) : (
                <textarea
                    className="caption-row__field"
                    aria-label={translate("文稿文字")}
                    autoFocus
                    value={draft}
                    onChange={(event) => setDraft(event.target.value)}
                    onBlur={() => finish(draft)}
                    onKeyDown={(event) => {
                        if (event.key === "Enter" && !event.shiftKey) {
                            event.preventDefault();
                            finish(draft);
                        } else if (event.key === "Escape") {
                            event.preventDefault();
                            finish(undefined);
                        }
                    }}
                />
            )}
            <button
                type="button"
                className="caption-row__delete"
                disabled={!editable}
                aria-label={translate("删除这条文稿")}
                data-hint={translate("删除这条文稿")}
                onClick={() => onDelete(caption.id)}
            >
                ×
            </button>
        </li>
    );
});
