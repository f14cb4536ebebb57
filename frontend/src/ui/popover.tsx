// A menu that floats over the panels next to the control that opened it:
// placed above the control (below when there is no room), kept inside the
// window, closed by Escape or a press outside both.
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode, type RefObject } from "react";
import "./popover.css";
import { openOverlay } from "./overlay-stack";

interface PopoverProps {
    anchor: RefObject<HTMLElement | null>;
    label: string;
    onClose: () => void;
    children: ReactNode;
}

const gap = 6;
const margin = 8;

interface Placement {
    left: number;
    top: number;
}

function placementOf(anchor: DOMRect, box: DOMRect): Placement {
    const above = anchor.top - gap - box.height;
    const top = above >= margin ? above : Math.min(anchor.bottom + gap, window.innerHeight - margin - box.height);
    const left = Math.max(margin, Math.min(anchor.left, window.innerWidth - margin - box.width));
    return { left, top: Math.max(margin, top) };
}

export function Popover({ anchor, label, onClose, children }: PopoverProps) {
    const box = useRef<HTMLDivElement>(null);
    const [placement, setPlacement] = useState<Placement>();

    // Placed again whenever its content changes size, so a second column or a longer list stays inside the window.
    useLayoutEffect(() => {
        const element = box.current;
        const place = () => {
            const target = anchor.current;
            if (target && element) setPlacement(placementOf(target.getBoundingClientRect(), element.getBoundingClientRect()));
        };
        place();
        const observer = typeof ResizeObserver === "undefined" ? undefined : new ResizeObserver(place);
        if (element) observer?.observe(element);
        window.addEventListener("resize", place);
        return () => {
            observer?.disconnect();
            window.removeEventListener("resize", place);
        };
    }, [anchor]);

    useEffect(() => (box.current ? openOverlay(box.current, false) : undefined), []);

    useEffect(() => {
        const onPress = (event: MouseEvent) => {
            const target = event.target as Node;
            if (!box.current?.contains(target) && !anchor.current?.contains(target)) onClose();
        };
        const onKey = (event: KeyboardEvent) => {
            if (event.key === "Escape") onClose();
        };
        document.addEventListener("mousedown", onPress);
        document.addEventListener("keydown", onKey);
        return () => {
            document.removeEventListener("mousedown", onPress);
            document.removeEventListener("keydown", onKey);
        };
    }, [anchor, onClose]);

    return (
        <div
            ref={box}
            className="popover"
            role="menu"
            aria-label={label}
            style={placement ? { left: placement.left, top: placement.top } : { visibility: "hidden", left: 0, top: 0 }}
        >
            {children}
        </div>
    );
}
