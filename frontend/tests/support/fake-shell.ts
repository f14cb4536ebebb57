// A fake desktop shell for browser tests. The page gets the real page
// interface (src/app_config/page_scripts/shell_interface.js, the one the GTK
// shell injects) over a stand-in message handler; the commands it sends land
// here, in a scripted in-memory backend: projects, jobs, one handler per
// native_call operation or other command, and a log of every call. Tests emit
// events, file drops and channel messages into the page through it.
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Page } from "@playwright/test";

const here = dirname(fileURLToPath(import.meta.url));
const pageInterfaceScript = join(here, "../../../src/app_config/page_scripts/shell_interface.js");
const messageHandlerScript = join(here, "fake-shell-page.js");

/** One command as the page sent it. */
export interface ShellCall {
    command: string;
    args: Record<string, unknown>;
}

/** Answers a call: a value, or a thrown text (or Error) that the page's promise rejects with. */
export type CallHandler = (args: Record<string, unknown>, shell: FakeShell) => unknown;

export interface FakeShellOptions {
    mediaBaseUrl?: string | null;
    appVersion?: string;
    projects?: unknown[];
    jobs?: unknown[];
}

/** An answer as JSON text, as the shell sends it: the binding's own copying of a large object costs seconds. */
type Reply = { ok: true; json: string } | { ok: false; error: string };

function messageOf(failure: unknown): string {
    if (typeof failure === "string") return failure;
    if (failure instanceof Error) return failure.message;
    return String(failure);
}

/** A project as the start-up view and the poll answer it: without its history, or in the poll as unchanged when the page holds its revision. */
function polledProject(project: unknown, known: unknown): unknown {
    const { history, ...rest } = project as { id: string; revision: number; history?: unknown[] };
    const held = (known as Record<string, unknown> | undefined)?.[rest.id];
    if (held === rest.revision) return { id: rest.id, revision: rest.revision, unchanged: true };
    return history === undefined ? rest : { ...rest, canUndo: history.length > 0 };
}

export class FakeShell {
    readonly calls: ShellCall[] = [];
    projects: unknown[];
    jobs: unknown[];
    mediaBaseUrl: string | null;
    appVersion: string;
    private readonly operations = new Map<string, CallHandler>();
    private readonly commands = new Map<string, CallHandler>();
    private readonly listeners = new Map<number, string>();

    private constructor(
        private readonly page: Page,
        options: FakeShellOptions,
    ) {
        this.projects = options.projects ?? [];
        this.jobs = options.jobs ?? [];
        this.mediaBaseUrl = options.mediaBaseUrl ?? null;
        this.appVersion = options.appVersion ?? "0.10.15";
        this.handle("bootstrap", () => ({
            mediaBaseUrl: this.mediaBaseUrl,
            appVersion: this.appVersion,
            projects: this.projects.map((project) => polledProject(project, undefined)),
            jobs: this.jobs,
            settings: {},
            doctor: {},
        }));
        this.handle("refresh", (args) => ({ projects: this.projects.map((project) => polledProject(project, args.known)), jobs: this.jobs }));
    }

    /** Installs the fake in `page`; call before the page's first navigation. */
    static async install(page: Page, options: FakeShellOptions = {}): Promise<FakeShell> {
        const shell = new FakeShell(page, options);
        await page.exposeBinding("__vantrelFakeBackend", (_source, command: string, args: Record<string, unknown>) => shell.receive(command, args));
        await page.addInitScript({
            content: `${readFileSync(messageHandlerScript, "utf8")}\n${readFileSync(pageInterfaceScript, "utf8")}`,
        });
        return shell;
    }

    /** Scripts the answer of one native_call operation (replacing any earlier one). */
    handle(operation: string, handler: CallHandler): this {
        this.operations.set(operation, handler);
        return this;
    }

    /** Scripts the answer of a command other than native_call, such as agent_subscribe. */
    handleCommand(command: string, handler: CallHandler): this {
        this.commands.set(command, handler);
        return this;
    }

    /** The arguments of every native_call of `operation`, in order. */
    callsOf(operation: string): Record<string, unknown>[] {
        return this.calls
            .filter((call) => call.command === "native_call" && call.args.operation === operation)
            .map((call) => (call.args.args ?? {}) as Record<string, unknown>);
    }

    /** The events that the page listens to now. */
    listenedEvents(): string[] {
        return [...this.listeners.values()];
    }

    /** Delivers an event to every listener of it in the page; answers how many there were. */
    async emit(event: string, payload: unknown): Promise<number> {
        const ids = [...this.listeners].filter(([, name]) => name === event).map(([id]) => id);
        await this.deliver(ids, payload);
        return ids.length;
    }

    /** A file drag over the window, as the shell reports it. */
    dropFiles(phase: "enter" | "over" | "drop" | "leave", paths: string[] = []): Promise<number> {
        return this.emit("vantrel-file-drop", { phase, paths });
    }

    /** Sends a message to the channel the page passed as `reference` ("__CHANNEL__:N"). */
    async sendToChannel(reference: unknown, message: unknown): Promise<void> {
        const match = typeof reference === "string" ? reference.match(/^__CHANNEL__:(\d+)$/) : null;
        if (!match) throw new Error(`not a channel reference: ${String(reference)}`);
        await this.deliver([Number(match[1])], message);
    }

    private async deliver(ids: number[], payload: unknown): Promise<void> {
        if (ids.length === 0) return;
        await this.page.evaluate(
            ({ ids, payload }) => {
                for (const id of ids) window.__VANTREL_SHELL__?.deliver(id, payload);
            },
            { ids, payload },
        );
    }

    private async receive(command: string, args: Record<string, unknown>): Promise<Reply> {
        this.calls.push({ command, args });
        try {
            return { ok: true, json: JSON.stringify((await this.answer(command, args)) ?? null) };
        } catch (failure) {
            return { ok: false, error: messageOf(failure) };
        }
    }

    private answer(command: string, args: Record<string, unknown>): unknown {
        switch (command) {
            case "plugin:event|listen":
                this.listeners.set(Number(args.handler), String(args.event));
                return args.handler;
            case "plugin:event|unlisten":
                this.listeners.delete(Number(args.eventId));
                return null;
            case "plugin:window|start_dragging":
            case "plugin:window|toggle_maximize":
                return null;
            case "native_call": {
                const operation = String(args.operation ?? "");
                const handler = this.operations.get(operation);
                if (!handler) throw `未知操作 ${operation}`;
                return handler((args.args ?? {}) as Record<string, unknown>, this);
            }
            default: {
                const handler = this.commands.get(command);
                if (!handler) throw `unknown command ${command}`;
                return handler(args, this);
            }
        }
    }
}
