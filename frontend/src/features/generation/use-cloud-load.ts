import { useEffect } from "react";
import { listenPageEvent } from "../../bridge/events";

/** Loads `store` now and again whenever the cloud connection or the balance changes. */
export function useCloudLoad(store: { load(): Promise<void> }): void {
    useEffect(() => {
        void store.load();
        const reload = () => void store.load();
        const stops = [listenPageEvent("vantrel-cloud-changed", reload), listenPageEvent("vantrel-credits-changed", reload)];
        return () => stops.forEach((stop) => stop());
    }, [store]);
}
