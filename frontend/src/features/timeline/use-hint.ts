// The short status text under the timeline, gone after 3.5 s.
import { useCallback, useEffect, useRef, useState } from "react";

export const hintDuration = 3500;

export function useHint(): [string, (text: string) => void] {
    const [hint, setHint] = useState("");
    const timer = useRef(0);
    const show = useCallback((text: string) => {
        window.clearTimeout(timer.current);
        setHint(text);
        if (text) timer.current = window.setTimeout(() => setHint(""), hintDuration);
    }, []);
    useEffect(() => () => window.clearTimeout(timer.current), []);
    return [hint, show];
}
