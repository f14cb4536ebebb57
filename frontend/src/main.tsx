import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { LoadingScreen } from "./loading-screen";
import "./styles/main.css";

const container = document.getElementById("root");
if (container) {
    createRoot(container).render(
        <StrictMode>
            <LoadingScreen />
        </StrictMode>,
    );
}
