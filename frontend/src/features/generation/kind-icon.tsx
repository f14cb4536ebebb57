import type { TaskKind } from "../../model/project-task";

const paths: Record<TaskKind, string> = {
    image: "M4 5h16v14H4z M4 16l5-5 4 4 3-3 4 4 M15 9.5a1.5 1.5 0 1 0 0.01 0",
    video: "M4 6h11v12H4z M15 10l5-3v10l-5-3",
    music: "M9 18V6l10-2v12 M9 18a2.5 2.5 0 1 1-5 0a2.5 2.5 0 0 1 5 0 M19 16a2.5 2.5 0 1 1-5 0a2.5 2.5 0 0 1 5 0",
    graphics: "M5 19l4-14 4 9 3-5 3 10",
};

/** A task's kind as a small line drawing. */
export function KindIcon({ kind }: { kind: TaskKind }) {
    return (
        <svg
            className="kind-icon"
            viewBox="0 0 24 24"
            width="16"
            height="16"
            fill="none"
            stroke="currentColor"
            strokeLinecap="round"
            strokeLinejoin="round"
            aria-hidden="true"
        >
            <path d={paths[kind]} />
        </svg>
    );
}
