// What the motion library needs of a browser that jsdom lacks: cards that
// never come on screen (so none draws its moving picture) and no reduced-motion
// preference. Undone by `vi.unstubAllGlobals()`.
import { vi } from "vitest";

export function stubLibraryBrowser(): void {
    vi.stubGlobal(
        "IntersectionObserver",
        class {
            observe() {}
            disconnect() {}
        },
    );
    vi.stubGlobal("matchMedia", () => ({ matches: false, addEventListener() {}, removeEventListener() {} }));
}
