// The agent panel's commands as named records, run through the page's one
// path with the panel's controller and composer: sending (Enter in the
// composer), resending, stopping, answering a permission and the queue's
// entries. Turn failures stay in the panel's banner; the controller refuses
// what it cannot do now, so only the tests it does not make itself are here.
import { defineCommand, type KeyTest, type PageCommand } from "../../commands/page-command";
import { runCommand } from "../../commands/run-command";
import type { ComposerActions } from "./composer-actions";
import type { PanelController } from "./panel-controller";

/** What a panel command works on: the panel of the open project. */
export interface PanelContext {
    controller: PanelController;
    composer: ComposerActions;
}

/** Enter without Shift, and not while an input method composes (Shift+Enter is a line break). */
const isSendKey: KeyTest = (event) => event.key === "Enter" && !event.shiftKey && event.isComposing !== true;

const define = <Args extends unknown[], Answer>(command: PageCommand<Args, Answer, PanelContext>) => defineCommand(command);

export const submitMessage = define({
    name: "agent.submit",
    key: isSendKey,
    perform: ({ composer }) => composer.submit(),
});

export const resendTurn = define({
    name: "agent.retry",
    enabled: ({ controller }) => controller.lastPayload() !== undefined,
    perform: ({ controller }) => controller.retry(),
});

export const stopTurn = define({
    name: "agent.stop",
    perform: ({ controller }) => controller.stop(),
});

export const answerPermission = define({
    name: "agent.answerPermission",
    perform: ({ controller }, optionId: string | null) => controller.answerPermission(optionId),
});

export const resumeQueue = define({
    name: "agent.resumeQueue",
    perform: ({ composer }) => composer.resumeQueue(),
});

export const editQueued = define({
    name: "agent.editQueued",
    perform: ({ composer }, index: number) => composer.editEntry(index),
});

export const saveQueued = define({
    name: "agent.saveQueued",
    perform: ({ composer }, index: number, text: string) => composer.saveEntry(index, text),
});

export const cancelQueuedEdit = define({
    name: "agent.cancelQueuedEdit",
    perform: ({ composer }) => composer.cancelEdit(),
});

export const removeQueued = define({
    name: "agent.removeQueued",
    perform: ({ composer }, index: number) => composer.removeEntry(index),
});

export const panelCommands = [submitMessage, resendTurn, stopTurn, answerPermission, resumeQueue, editQueued, saveQueued, cancelQueuedEdit, removeQueued];

export type PanelCommands = ReturnType<typeof bindPanelCommands>;

/** The panel's commands bound to one panel, as its screens call them. */
export function bindPanelCommands(context: PanelContext) {
    return {
        submit: () => runCommand(context, submitMessage),
        retry: () => runCommand(context, resendTurn),
        stop: () => runCommand(context, stopTurn),
        answerPermission: (optionId: string | null) => runCommand(context, answerPermission, optionId),
        resumeQueue: () => runCommand(context, resumeQueue),
        editQueued: (index: number) => runCommand(context, editQueued, index),
        saveQueued: (index: number, text: string) => runCommand(context, saveQueued, index, text),
        cancelQueuedEdit: () => runCommand(context, cancelQueuedEdit),
        removeQueued: (index: number) => runCommand(context, removeQueued, index),
    };
}
