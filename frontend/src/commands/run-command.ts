// The one path every page command takes: refused when not enabled, a busy
// command refused while another runs and shown in the busy pill with the
// toast cleared, the answer's project adopted once by its revision, and a
// failure reported where the command says.
import { failureMessage, stripInvokeError } from "../failures/failure-text";
import { translate } from "../language/language";
import { adopt, appStore, setBusyLabel, setNotice } from "../store/app-store";
import { answeredProject, labelOf, notDone, type CommandContext, type PageCommand } from "./page-command";

/** Runs `command` with `args`; answers whether it ran and finished. A command whose failures go to the caller throws them. */
export async function runCommand<Args extends unknown[], Answer, Context>(
    context: Context,
    command: PageCommand<Args, Answer, Context>,
    ...args: Args
): Promise<boolean> {
    if (command.enabled && !command.enabled(context, ...args)) return false;
    if (command.busy && isBusy()) return false;
    const label = labelOf(command.label, args);
    if (command.busy) {
        setBusyLabel(translate(label));
        setNotice("");
    }
    try {
        const answer = await command.perform(context, ...args);
        if (answer === notDone) return false;
        const project = answeredProject(command, answer);
        if (project) adopt(project);
        command.after?.(answer, ...args);
        return true;
    } catch (error) {
        if (command.failure === "caller") throw error;
        if (command.failure !== "quiet") setNotice(command.busy || !label ? stripInvokeError(error) : failureMessage(label, error));
        return false;
    } finally {
        if (command.busy) setBusyLabel("");
    }
}

export function isBusy(): boolean {
    return appStore.get().busyLabel !== "";
}

/** The context the page's commands run in: the bridge, and this path for the commands they run in turn. */
export function commandContext(bridge: CommandContext["bridge"]): CommandContext {
    const context: CommandContext = { bridge, run: (command, ...args) => runCommand(context, command, ...args) };
    return context;
}
