// What the composer, the queue and the banner do with the panel's state:
// submitting (sent, or queued while a turn runs or the queue is paused),
// editing and removing queued entries, the draft store, drafts handed in
// from other screens and the set-aside draft.
import type { GraphicContext, QueuedMessage } from "../../model/chat";
import type { PanelController } from "./panel-controller";
import type { ComposerAttachment } from "./panel-state";
import { writeDraft } from "./panel-storage";

export const composerLimit = 12_000;

export type ComposerActions = ReturnType<typeof createComposerActions>;

export function createComposerActions(panel: PanelController, projectKey: string) {
    const { store, change } = panel;

    function setText(text: string): void {
        const cut = text.slice(0, composerLimit);
        change(() => ({ composerText: cut }));
        writeDraft(projectKey, cut);
    }

    /** Whether a submit now would queue the message instead of sending it. */
    function wouldQueue(): boolean {
        const { running, paused, queue } = store.get();
        return running || (paused && queue.length > 0);
    }

    function contextOf(attachment: ComposerAttachment): QueuedMessage["context"] {
        return {
            ...(attachment.graphic ? { graphic: attachment.graphic } : {}),
            ...(attachment.skill ? { skillId: attachment.skill.id, skillName: attachment.skill.name } : {}),
        };
    }

    /** Sends or queues the composer's text; answers whether it left the composer. */
    async function submit(): Promise<boolean> {
        const { composerText, attachment, queue } = store.get();
        const text = composerText.trim();
        if (!text) return false;
        if (wouldQueue()) {
            panel.setQueue([...queue, { text, context: contextOf(attachment) }]);
            change(() => ({ attachment: {} }));
            setText("");
            return true;
        }
        // The sent text leaves the composer when the turn begins, so what is typed during the turn
        // is a message of its own; "编辑消息" puts a failed one back.
        return panel.send(
            { text, history: [], ...contextOf(attachment) },
            {
                started: () => {
                    change(() => ({ attachment: {} }));
                    setText("");
                },
            },
        );
    }

    const editEntry = (index: number) => change(() => ({ editing: index }));
    const cancelEdit = () => {
        change(() => ({ editing: -1 }));
        panel.pump();
    };
    function saveEntry(index: number, text: string): void {
        const trimmed = text.slice(0, composerLimit);
        if (!trimmed.trim()) return;
        panel.setQueue(store.get().queue.map((entry, at) => (at === index ? { ...entry, text: trimmed } : entry)));
        cancelEdit();
    }
    function removeEntry(index: number): void {
        const { editing } = store.get();
        panel.setQueue(store.get().queue.filter((_, at) => at !== index));
        if (editing === index) change(() => ({ editing: -1 }));
        else if (editing > index) change(() => ({ editing: editing - 1 }));
        panel.pump();
    }
    const resumeQueue = () => {
        change(() => ({ paused: false }));
        panel.pump();
    };
    /** A message for the agent's next turn, queued whatever the composer holds. */
    const queueMessage = (text: string) => {
        panel.setQueue([...store.get().queue, { text, context: {} }]);
        panel.pump();
    };

    /** Keeps the composer's content aside once, when there is something and nothing is kept yet. */
    function setAside(): void {
        const { composerText, attachment, setAside: kept } = store.get();
        const something = composerText !== "" || attachment.graphic !== undefined || attachment.skill !== undefined;
        if (something && !kept) change(() => ({ setAside: { text: composerText, ...attachment } }));
    }

    /** A draft handed in by another screen. */
    function takeIncomingDraft(text: string, graphic?: GraphicContext, label?: string): void {
        if (text) {
            setAside();
            setText(text);
        }
        change((held) => ({ attachment: { graphic, graphicLabel: label }, focusRequests: held.focusRequests + 1 }));
    }

    /** A suggestion or the last message put into the composer, with its graphic and skill (none cleared). */
    function putRequest(text: string, attachment: ComposerAttachment = {}): void {
        setText(text);
        change((held) => ({ attachment, focusRequests: held.focusRequests + 1 }));
    }

    /** Replaces the composer's content with `text`, keeping the old content aside. */
    function putAside(text: string, attachment: ComposerAttachment = {}): void {
        setAside();
        putRequest(text, attachment);
    }

    function restoreSetAside(): void {
        const kept = store.get().setAside;
        if (!kept) return;
        const { text, ...attachment } = kept;
        setText(text);
        change(() => ({ attachment, setAside: undefined }));
    }

    return {
        setText,
        wouldQueue,
        submit,
        editEntry,
        cancelEdit,
        saveEntry,
        removeEntry,
        resumeQueue,
        queueMessage,
        takeIncomingDraft,
        putRequest,
        putAside,
        restoreSetAside,
        detachGraphic: () => change((held) => ({ attachment: { ...held.attachment, graphic: undefined, graphicLabel: undefined } })),
        setSkill: (skill: ComposerAttachment["skill"]) => change((held) => ({ attachment: { ...held.attachment, skill } })),
    };
}
