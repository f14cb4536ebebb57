import { useCallback, useLayoutEffect, useMemo, useRef, useState } from "react";
import { translate } from "../../language/language";
import type { CaptionEditReason } from "../../commands/transcript-commands";
import type { Caption } from "../../model/timeline";
import { useWindowedRows } from "../../ui/windowed-rows";
import { CaptionRow } from "./caption-row";

interface CaptionListProps {
    captions: readonly Caption[];
    editable: boolean;
    onSeek: (time: number) => void;
    onChange: (captions: Caption[], reason: CaptionEditReason) => void;
}

// A one-line row; rows are measured once drawn.
const estimatedRowHeight = 41;
const rowGap = 4;

/**
 * The captions found by the search, in time order, each editable and
 * deletable. Only the rows near the view are drawn; the row being edited
 * stays drawn wherever it is scrolled to, so its field keeps its text and focus.
 */
export function CaptionList({ captions, editable, onSeek, onChange }: CaptionListProps) {
    const [query, setQuery] = useState("");
    const [editingId, setEditingId] = useState<string>();
    const shown = useMemo(() => {
        const needle = query.toLowerCase();
        return captions.filter((caption) => caption.text.toLowerCase().includes(needle)).sort((a, b) => a.start - b.start);
    }, [captions, query]);
    // The rows keep one pair of handlers, which read the latest list.
    const latest = useRef({ captions, onChange });
    useLayoutEffect(() => {
        latest.current = { captions, onChange };
    }, [captions, onChange]);
    const edit = useCallback((id: string, text: string) => {
        const { captions: all, onChange: change } = latest.current;
        change(
            all.map((caption) => (caption.id === id ? { ...caption, text } : caption)),
            "编辑文稿",
        );
    }, []);
    const remove = useCallback((id: string) => {
        const { captions: all, onChange: change } = latest.current;
        change(
            all.filter((caption) => caption.id !== id),
            "删除文稿条目",
        );
    }, []);
    const editing = useCallback((id: string, on: boolean) => setEditingId((held) => (on ? id : held === id ? undefined : held)), []);

    const keyOf = useCallback((index: number) => shown[index]!.id, [shown]);
    const kept = editingId === undefined ? undefined : shown.findIndex((caption) => caption.id === editingId);
    const listRef = useRef<HTMLUListElement>(null);
    const rows = useWindowedRows({ listRef, count: shown.length, keyOf, estimate: estimatedRowHeight, gap: rowGap, kept });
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
            <ul ref={listRef} className="caption-list" style={{ height: rows.height }}>
                {rows.drawn.map((index) => {
                    const caption = shown[index]!;
                    return (
                        <CaptionRow
                            key={caption.id}
                            caption={caption}
                            top={rows.top(index)}
                            editable={editable}
                            onSeek={onSeek}
                            onChange={edit}
                            onDelete={remove}
                            onEditing={editing}
                        />
                    );
                })}
            </ul>
        </>
    );
}
