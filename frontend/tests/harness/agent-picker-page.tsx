// A test page of the agent picker: the store connected to the backend, and
// the agent controls at the foot of a panel as wide as the assistant's.
import { createRoot } from "react-dom/client";
import { createBridge } from "../../src/bridge/bridge";
import { AgentPickerHost } from "../../src/features/agent-picker/agent-picker-host";
import { useInterfaceLocale } from "../../src/language/language";
import { connectBackend } from "../../src/store/backend-sync";

function AgentPickerPage() {
    useInterfaceLocale();
    return (
        <main style={{ display: "flex", height: "100%" }}>
            <section className="panel" data-panel="assistant" style={{ width: 360, borderRight: "1px solid var(--vt-line)" }}>
                <AgentPickerHost />
            </section>
        </main>
    );
}

if (window.__VANTREL_SHELL__) {
    window.caddrel = createBridge(window.__VANTREL_SHELL__);
    connectBackend(window.caddrel, () => undefined);
}
createRoot(document.getElementById("root")!).render(<AgentPickerPage />);
