import { translate } from "../language/language";

/** A "×" that closes or stops something; `title` (a page text) is also its accessible name. */
export function CloseButton({ title, onClick }: { title: string; onClick: () => void }) {
    const shown = translate(title);
    return (
        <button type="button" data-hint={shown} aria-label={shown} onClick={onClick}>
            ×
        </button>
    );
}
