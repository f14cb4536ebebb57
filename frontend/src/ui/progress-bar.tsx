import "./progress-bar.css";

/**
 * A bar of `value` out of 1, drawn from the tokens in every engine (the
 * native progress element takes the browser's own colours in some).
 */
export function ProgressBar({ value, label, className = "" }: { value: number; label?: string; className?: string }) {
    const fraction = Math.min(1, Math.max(0, Number.isFinite(value) ? value : 0));
    return (
        <div
            className={`progress-bar ${className}`}
            role="progressbar"
            aria-label={label}
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={Math.round(fraction * 100)}
        >
            <div className="progress-bar__fill" style={{ width: `${fraction * 100}%` }} />
        </div>
    );
}
