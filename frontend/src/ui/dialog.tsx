// A modal dialog: focus moves to its first enabled control when it opens,
// Tab and Shift+Tab cycle among its enabled controls, Escape and a press on
// the backdrop itself close it (unless `canClose` refuses), and on closing
// focus returns to the element that had it before. The keys are taken at
// the document, so they hold wherever focus is, for the topmost dialog only.
import { useEffect, useEffectEvent, useId, useRef, type ReactNode } from "react";
import { CloseButton } from "./close-button";
import "./dialog.css";
import { openOverlay, topmostModal } from "./overlay-stack";

const focusable = "button:enabled, input:enabled, select:enabled, textarea:enabled, a[href], [tabindex]:not([tabindex='-1'])";

interface DialogProps {
    /** Shown as the heading and the dialog's name (already translated). */
    title: string;
    description?: string;
    onClose: () => void;
    canClose?: () => boolean;
    /** The page text of the close mark in the corner; none without it. */
    closeTitle?: string;
    size?: "small" | "default" | "wide";
    className?: string;
    children: ReactNode;
}

const controlsOf = (box: HTMLElement) => [...box.querySelectorAll<HTMLElement>(focusable)];

export function Dialog({ title, description, onClose, canClose = () => true, closeTitle, size = "default", className = "", children }: DialogProps) {
    const box = useRef<HTMLDivElement>(null);
    const titleId = useId();
    const descriptionId = useId();
    const close = () => {
        if (canClose()) onClose();
    };
    const closeFromKey = useEffectEvent(close);

    useEffect(() => {
        const element = box.current;
        if (!element) return;
        const before = document.activeElement instanceof HTMLElement ? document.activeElement : undefined;
        const leaveStack = openOverlay(element, true);
        (controlsOf(element)[0] ?? element).focus();

        const onKeyDown = (event: KeyboardEvent) => {
            if (topmostModal() !== element) return;
            if (event.key === "Escape") {
                event.preventDefault();
                event.stopPropagation();
                closeFromKey();
                return;
            }
            if (event.key !== "Tab") return;
            event.preventDefault();
            const controls = controlsOf(element);
            if (controls.length === 0) return element.focus();
            const at = controls.indexOf(document.activeElement as HTMLElement);
            // From outside the list, Tab starts at the first control and Shift+Tab at the last.
            const next = at < 0 ? (event.shiftKey ? controls.length - 1 : 0) : (at + (event.shiftKey ? -1 : 1) + controls.length) % controls.length;
            controls[next]?.focus();
        };
        document.addEventListener("keydown", onKeyDown, true);
        return () => {
            document.removeEventListener("keydown", onKeyDown, true);
            leaveStack();
            if (before?.isConnected) before.focus();
        };
    }, []);

    return (
        <div
            className="dialog-backdrop"
            onMouseDown={(event) => {
                if (event.target === event.currentTarget) close();
            }}
        >
            <div
                ref={box}
                className={`dialog dialog--${size} ${className}`}
                role="dialog"
                aria-modal="true"
                aria-labelledby={titleId}
                aria-describedby={description ? descriptionId : undefined}
                tabIndex={-1}
            >
                <header className="dialog__header">
                    <div className="dialog__heading">
                        <h2 id={titleId} className="dialog__title">
                            {title}
                        </h2>
                        {description && (
                            <p id={descriptionId} className="dialog__description">
                                {description}
                            </p>
                        )}
                    </div>
                    {closeTitle && <CloseButton title={closeTitle} onClick={close} />}
                </header>
                {children}
            </div>
        </div>
    );
}
