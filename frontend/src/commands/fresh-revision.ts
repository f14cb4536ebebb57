// A project's revision as the backend knows it now, for edits that must not
// fail on a copy the page holds from before another window's change.
import type { Bridge } from "../bridge/bridge";
import type { Project } from "../model/project";

/** The revision the backend lists for `project`; undefined when it no longer lists it, the held one when asking fails. */
export async function freshRevision(bridge: Pick<Bridge, "refresh">, project: Project): Promise<number | undefined> {
    const view = await bridge.refresh().catch(() => undefined);
    if (!view) return project.revision;
    return view.projects.find((listed) => listed.id === project.id)?.revision;
}
