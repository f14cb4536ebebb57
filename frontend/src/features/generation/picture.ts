import type { SyntheticEvent } from "react";

/** A picture that cannot be loaded leaves its frame empty instead of showing the broken-image mark. */
export function hideBrokenPicture(event: SyntheticEvent<HTMLImageElement>): void {
    event.currentTarget.style.visibility = "hidden";
}
