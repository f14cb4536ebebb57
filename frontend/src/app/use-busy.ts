import { useCallback, useRef, useState } from "react";
import { stripInvokeError } from "./failures";

export type RunBusy = (label: string, work: () => Promise<unknown>) => Promise<boolean>;

/**
 * One labelled operation at a time: a second one is refused, not queued.
 * The label is also kept in a ref so that two calls in the same tick see each other.
 */
export function useBusy(setNotice: (text: string) => void) {
    const [busyLabel, setBusyLabel] = useState("");
    const current = useRef("");
    const setBusy = useCallback((label: string) => {
        current.current = label;
        setBusyLabel(label);
    }, []);
    const runBusy: RunBusy = useCallback(
        async (label, work) => {
            if (current.current) return false;
            setBusy(label);
            setNotice("");
            try {
                await work();
                return true;
            } catch (error) {
                setNotice(stripInvokeError(error));
                return false;
            } finally {
                setBusy("");
            }
        },
        [setBusy, setNotice],
    );
    const isBusy = useCallback(() => current.current !== "", []);
    return { busyLabel, setBusy, runBusy, isBusy };
}
