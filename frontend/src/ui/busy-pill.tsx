import { Spinner } from "./spinner";
import "./floating.css";

/** The running labelled operation; none while the assistant works ("agent"). */
export function BusyPill({ label }: { label: string }) {
    if (!label || label === "agent") return null;
    return (
        <div className="busy-pill floating" role="status">
            <Spinner />
            {label}…
        </div>
    );
}
