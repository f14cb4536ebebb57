// The agents' marks, single-colour shapes of our own drawn inline at the
// size asked; an id without a mark of its own gets the product's.
import type { ReactNode } from "react";

interface MarkArt {
    viewBox: string;
    colour: string;
    art: ReactNode;
}

const productMark: MarkArt = {
    viewBox: "0 0 127 122",
    colour: "#D4F54A",
    art: (
        <g fill="none" stroke="currentColor" strokeWidth="16" strokeLinecap="round" strokeLinejoin="round">
            <path d="M10 44 L34 100 L58 44" />
            <path d="M90 14 V82 Q90 100 108 100 H116 M74 44 H118" />
        </g>
    ),
};

const marks: Record<string, MarkArt> = {
    codex: {
        viewBox: "1.68 1.75 16.65 16.5",
        colour: "#FFFFFF",
        art: (
            <g fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" strokeLinejoin="round">
                <path d="M10 2.6 L16.6 6.3 V13.7 L10 17.4 L3.4 13.7 V6.3 Z" />
                <path d="M7 7.9 L9.4 10 L7 12.1 M10.6 12.3 H13.2" />
            </g>
        ),
    },
    claude: {
        viewBox: "0 0 24 24",
        colour: "#D97757",
        art: (
            <path
                fill="currentColor"
                d="M5 4h14a3 3 0 0 1 3 3v8a3 3 0 0 1-3 3h-7l-5 4v-4H5a3 3 0 0 1-3-3V7a3 3 0 0 1 3-3Zm2 6.5a1.5 1.5 0 1 0 0 .01Zm5 0a1.5 1.5 0 1 0 0 .01Zm5 0a1.5 1.5 0 1 0 0 .01Z"
                fillRule="evenodd"
            />
        ),
    },
    kimi: {
        viewBox: "0 0 24 24",
        colour: "#FFFFFF",
        art: (
            <g fill="none" stroke="currentColor" strokeWidth="2.6" strokeLinecap="round" strokeLinejoin="round">
                <path d="M7 4.5 V19.5 M17.5 4.5 L8.5 12 L17.5 19.5" />
            </g>
        ),
    },
};

/** The mark of `agent`, `size` pixels square. */
export function AgentMark({ agent, size }: { agent: string; size: number }) {
    const mark = marks[agent] ?? productMark;
    return (
        <svg className="agent-mark" width={size} height={size} viewBox={mark.viewBox} style={{ color: mark.colour }} aria-hidden="true" focusable="false">
            {mark.art}
        </svg>
    );
}
