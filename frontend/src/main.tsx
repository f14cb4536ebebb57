import "./styles/main.css";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppRoot } from "./app/app-root";
import { InterfaceErrorBoundary } from "./features/start-up/interface-error-boundary";
import { bindWindowGestures, suppressContextMenu } from "./app/window-gestures";
import { createBridge } from "./bridge/bridge";

suppressContextMenu(document);
const shell = window.__VANTREL_SHELL__;
if (shell) {
    bindWindowGestures(document, shell.startDragging, shell.toggleMaximize);
    window.caddrel ??= createBridge(shell);
}

const container = document.getElementById("root");
if (container) {
    createRoot(container).render(
        <StrictMode>
            <InterfaceErrorBoundary>
                <AppRoot />
            </InterfaceErrorBoundary>
        </StrictMode>,
    );
}
