// A test page of the interface language: the selector and texts shown through the table.
import { createRoot } from "react-dom/client";
import { LanguageSelector } from "../../src/language/language-selector";
import { translate, translateMessage, useInterfaceLocale } from "../../src/language/language";

function LanguagePage() {
    const locale = useInterfaceLocale();
    return (
        <main className="flex flex-col gap-3 p-6" data-locale={locale}>
            <LanguageSelector />
            <p id="page-text">{translate("正在打开项目…")}</p>
            <p id="backend-message">{translateMessage("未知操作 frobnicate")}</p>
        </main>
    );
}

createRoot(document.getElementById("root")!).render(<LanguagePage />);
