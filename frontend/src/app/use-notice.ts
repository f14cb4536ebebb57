import { useEffect, useState } from "react";

export const noticeDuration = 6000;

/** The toast's text: cleared 6 s after it was set to a new text. */
export function useNotice(): [string, (text: string) => void] {
    const [notice, setNotice] = useState("");
    useEffect(() => {
        if (!notice) return;
        const timer = window.setTimeout(() => setNotice(""), noticeDuration);
        return () => window.clearTimeout(timer);
    }, [notice]);
    return [notice, setNotice];
}
