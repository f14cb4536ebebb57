import type { ReactNode } from "react";

/** One of the frame's panels, named by `name` for styles and tests. */
export function Panel({ name, mode, children }: { name: string; mode?: string; children?: ReactNode }) {
    return (
        <section className="panel h-full" data-panel={name} data-mode={mode}>
            {children}
        </section>
    );
}
