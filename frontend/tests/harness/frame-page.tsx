// A test page of the frame: the page's own start-up, with the root's handlers
// kept in `window.__frame` so that tests can call them as screens would, and
// "?throw" rendering a screen that fails.
import { createRoot } from "react-dom/client";
import { AppRoot } from "../../src/app/app-root";
import { InterfaceErrorBoundary } from "../../src/features/start-up/interface-error-boundary";
import { createBridge } from "../../src/bridge/bridge";

declare global {
    interface Window {
        __frame?: Record<string, unknown>;
    }
}

function FailingScreen(): never {
    throw new Error("未知操作 frobnicate");
}

if (window.__VANTREL_SHELL__) window.caddrel = createBridge(window.__VANTREL_SHELL__);
const failing = new URLSearchParams(window.location.search).has("throw");
createRoot(document.getElementById("root")!).render(
    <InterfaceErrorBoundary>
        {failing ? <FailingScreen /> : <AppRoot onHandlers={(handlers) => void (window.__frame = { ...handlers })} />}
    </InterfaceErrorBoundary>,
);
