// The one path every labelled edit takes: refused while another runs, the
// label shown in the busy pill, the toast cleared, the answered project
// adopted by its revision, a failure shown in the toast.
import type { Project } from "../model/project";
import { adopt, appStore, setBusyLabel, setNotice } from "../store/app-store";
import { stripInvokeError } from "./failures";

/** Runs `work` under `label` (already translated); answers whether it ran and finished. */
export async function runCommand(label: string, work: () => Promise<Project | null | void>): Promise<boolean> {
    if (isBusy()) return false;
    setBusyLabel(label);
    setNotice("");
    try {
        const project = await work();
        if (project) adopt(project);
        return true;
    } catch (error) {
        setNotice(stripInvokeError(error));
        return false;
    } finally {
        setBusyLabel("");
    }
}

export function isBusy(): boolean {
    return appStore.get().busyLabel !== "";
}
