// The one layer that draws the page's hints (see ./hint-tracker): under the
// hovered control by the pointer, above it when there is no room below, kept
// inside the window. Mounted once by the frame.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { trackHints, type ShownHint } from "./hint-tracker";
import "./hint-layer.css";

const gap = 6;
const margin = 8;

interface Size {
    width: number;
    height: number;
}

/** Where a hint of `box`'s size stands for a control at `anchor`, the pointer at `pointerX`, in a window of `view`'s size. */
export function hintPlacement(anchor: DOMRect, pointerX: number, box: Size, view: Size): { left: number; top: number } {
    const below = anchor.bottom + gap;
    const top = below + box.height <= view.height - margin ? below : anchor.top - gap - box.height;
    const left = pointerX - box.width / 2;
    return {
        left: Math.max(margin, Math.min(left, view.width - margin - box.width)),
        top: Math.max(margin, Math.min(top, view.height - margin - box.height)),
    };
}

export function HintLayer() {
    const [hint, setHint] = useState<ShownHint>();
    const box = useRef<HTMLDivElement>(null);
    const [placement, setPlacement] = useState<{ left: number; top: number }>();
    useEffect(() => trackHints(document, setHint), []);
    useLayoutEffect(() => {
        const element = box.current;
        if (!hint || !element) return setPlacement(undefined);
        const size = element.getBoundingClientRect();
        setPlacement(hintPlacement(hint.anchor.getBoundingClientRect(), hint.pointerX, size, { width: window.innerWidth, height: window.innerHeight }));
    }, [hint]);

    if (!hint) return null;
    return (
        <div ref={box} className="hint" role="tooltip" style={placement ?? { visibility: "hidden", left: 0, top: 0 }}>
            {hint.text}
        </div>
    );
}
