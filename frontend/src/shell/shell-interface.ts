// The page's interface to the desktop shell, `window.__VANTREL_SHELL__`.
// The GTK shell defines it with src/app_config/page_scripts/shell_interface.js
// before the page's script runs; browser tests install the same script over
// a fake message handler (tests/support/fake-shell.ts).

/** A shell event as a listener receives it. */
export interface ShellEvent<T = unknown> {
    event: string;
    payload: T;
}

/** A reply stream that the page passes to a command; it serialises as a "__CHANNEL__:" reference. */
export interface ShellChannel<T = unknown> {
    readonly id: number;
    onmessage: (message: T) => void;
    toJSON(): string;
}

/** The phases of a file drag over the window. */
export type FileDropPhase = "enter" | "over" | "drop" | "leave";

export interface VantrelShell {
    /** Calls a shell command; rejects with the failure's message text. */
    invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
    /** Subscribes to a shell event; resolves to the function that unsubscribes. */
    listen<T = unknown>(event: string, handler: (event: ShellEvent<T>) => void): Promise<() => Promise<unknown>>;
    Channel: new <T = unknown>() => ShellChannel<T>;
    startDragging(): Promise<unknown>;
    toggleMaximize(): Promise<unknown>;
    onFileDrop(handler: (phase: FileDropPhase, paths: string[]) => void): Promise<() => Promise<unknown>>;
    /** The shell's way in: a message for a channel or an event listener. */
    deliver(id: number, payload: unknown): void;
}

declare global {
    interface Window {
        __VANTREL_SHELL__?: VantrelShell;
    }
}
