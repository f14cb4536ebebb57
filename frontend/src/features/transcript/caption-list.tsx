import { useState } from "react";
import { translate } from "../../language/language";
import type { CaptionEditReason } from "../../commands/transcript-commands";
import type { Caption } from "../../model/timeline";
import { CaptionRow } from "./caption-row";

interface CaptionListProps {
    captions: readonly Caption[];
    editable: boolean;
    onSeek: (time: number) => void;
    onChange: (captions: Caption[], reason: CaptionEditReason) => void;
}

/** The captions found by the search, in time order, each editable and deletable. */
export function CaptionList({ captions, editable, onSeek, onChange }: CaptionListProps) {
    const [query, setQuery] = useState("");
    const needle = query.toLowerCase();
    const shown = captions.filter((caption) => caption.text.toLowerCase().includes(needle)).sort((a, b) => a.start - b.start);
    const edit = (id: string, text: string) =>
        onChange(
            captions.map((caption) => (caption.id === id ? { ...caption, text } : caption)),
            "编辑文稿",
        );
    const remove = (id: string) =>
        onChange(
            captions.filter((caption) => caption.id !== id),
            "删除文稿条目",
        );
    return (
        <>
            <input
                className="transcript-search"
                type="search"
                placeholder={translate("搜索文稿")}
                aria-label={translate("搜索文稿")}
                value={query}
                onChange={(event) => setQuery(event.target.value)}
            />
            <ul className="caption-list">
                {shown.map((caption) => (
                    <CaptionRow
                        key={caption.id}
                        caption={caption}
                        editable={editable}
                        onSeek={onSeek}
                        onChange={(text) => edit(caption.id, text)}
                        onDelete={() => remove(caption.id)}
                    />
                ))}
            </ul>
        </>
    );
}
