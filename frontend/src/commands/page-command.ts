// One page command as a record: its name, the texts it runs under, its key,
// when it may run and what it does. Records hold no state; `runCommand` is
// the one path that runs them, so the busy pill, the toast and the adoption
// of the backend's answer happen in one place for buttons, keys and the
// agent's proposals alike.
import type { Bridge } from "../bridge/bridge";
import type { Project } from "../model/project";

/** What a command reaches while it runs. */
export interface CommandContext {
    bridge: Bridge;
    /** Runs another command through the same path, e.g. a placement that ends in a timeline commit. */
    run<Args extends unknown[], Answer>(command: PageCommand<Args, Answer>, ...args: Args): Promise<boolean>;
}

/**
 * The texts a command runs under, in Chinese (the path translates them): the
 * first, or the one `pick` chooses from the arguments. `fromCaller` is for a
 * label the caller words, such as the reason of a timeline commit.
 */
export type CommandLabel<Args extends unknown[]> =
    { texts: readonly [string, ...string[]]; pick?: (...args: Args) => string } | { fromCaller: (...args: Args) => string };

/**
 * Where a failure goes: the toast (a busy command's message as it is, any
 * other worded under its label), the caller (a dialog shows it), or nowhere
 * (the run answers false).
 */
export type FailureRoute = "toast" | "caller" | "quiet";

/** Whether a key press is this command's. */
export type KeyTest = (event: KeyPress) => boolean;

/** What a key test reads of a key press; `isComposing` is set while an input method composes. */
export type KeyPress = Pick<KeyboardEvent, "key" | "metaKey" | "ctrlKey" | "shiftKey" | "altKey"> & { isComposing?: boolean };

/** Answered by `perform` when the command ends without having done its work. */
export const notDone = false;

/**
 * A command of the page. `Context` is what its work reaches: the bridge for
 * the frame's commands, one panel's controller for the agent panel's.
 */
export interface PageCommand<Args extends unknown[] = [], Answer = Project | null | void, Context = CommandContext> {
    name: string;
    // Arguments and answer are read off `perform` alone.
    label?: NoInfer<CommandLabel<Args>>;
    /** Shown in the busy pill while it runs; refused while another busy command runs. */
    busy?: boolean;
    failure?: FailureRoute;
    key?: KeyTest;
    /** Whether it may run now, asked each time it is to run. */
    enabled?: NoInfer<(context: Context, ...args: Args) => boolean>;
    /** The work; answers the backend's answer, nothing, or `notDone`. */
    perform(context: Context, ...args: Args): Promise<Answer | typeof notDone> | Answer | typeof notDone;
    /** The project inside the answer, when the answer is not the project itself. */
    projectOf?: NoInfer<(answer: Answer) => Project | undefined>;
    /** Runs after the answer's project was adopted. */
    after?: NoInfer<(answer: Answer, ...args: Args) => void>;
}

/** Types a record; the name and arguments stay as written. */
export const defineCommand = <Args extends unknown[], Answer = Project | null | void, Context = CommandContext>(command: PageCommand<Args, Answer, Context>) =>
    command;

/** The label text of one run, in Chinese; empty without a label. */
export function labelOf<Args extends unknown[]>(label: CommandLabel<Args> | undefined, args: Args): string {
    if (!label) return "";
    if ("fromCaller" in label) return label.fromCaller(...args);
    return label.pick ? label.pick(...args) : label.texts[0];
}

const looksLikeProject = (answer: unknown): answer is Project =>
    typeof answer === "object" && answer !== null && typeof (answer as Project).id === "string" && typeof (answer as Project).revision === "number";

/** The project an answer carries, if any. */
export function answeredProject<Args extends unknown[], Answer, Context>(command: PageCommand<Args, Answer, Context>, answer: Answer): Project | undefined {
    if (command.projectOf) return command.projectOf(answer);
    return looksLikeProject(answer) ? answer : undefined;
}
