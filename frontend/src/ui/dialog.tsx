// A modal dialog: focus moves to its first enabled control when it opens,
// Tab and Shift+Tab cycle among its enabled controls, Escape and a press on
// the backdrop itself close it (unless `canClose` refuses), and on closing
// focus returns to the element that had it before.
import { useEffect, useRef, type KeyboardEvent, type ReactNode } from "react";
import "./dialog.css";

const focusable = "button:enabled, input:enabled, select:enabled, textarea:enabled, a[href], [tabindex]:not([tabindex='-1'])";

interface DialogProps {
    title: string;
    onClose: () => void;
    canClose?: () => boolean;
    size?: "small" | "default" | "wide";
    children: ReactNode;
}

export function Dialog({ title, onClose, canClose = () => true, size = "default", children }: DialogProps) {
    const box = useRef<HTMLDivElement>(null);
    useEffect(() => {
        const before = document.activeElement instanceof HTMLElement ? document.activeElement : undefined;
        box.current?.querySelector<HTMLElement>(focusable)?.focus();
        return () => before?.focus();
    }, []);

    const close = () => {
        if (canClose()) onClose();
    };
    const onKeyDown = (event: KeyboardEvent) => {
        if (event.key === "Escape") {
            event.stopPropagation();
            close();
            return;
        }
        if (event.key !== "Tab" || !box.current) return;
        const controls = [...box.current.querySelectorAll<HTMLElement>(focusable)];
        if (controls.length === 0) return;
        const at = controls.indexOf(document.activeElement as HTMLElement);
        const next = (at + (event.shiftKey ? -1 : 1) + controls.length) % controls.length;
        event.preventDefault();
        controls[next]?.focus();
    };

    return (
        <div
            className="dialog-backdrop"
            onMouseDown={(event) => {
                if (event.target === event.currentTarget) close();
            }}
        >
            <div ref={box} className={`dialog dialog--${size}`} role="dialog" aria-modal="true" aria-label={title} onKeyDown={onKeyDown}>
                {children}
            </div>
        </div>
    );
}
