import "./start-up.css";
import { translate, useInterfaceLocale } from "../../language/language";
import { Wordmark } from "../../ui/wordmark";

/** What the page shows outside the desktop shell: it has no backend to edit with. */
export function DevServerNotice() {
    useInterfaceLocale();
    return (
        <main className="dev-server-notice flex h-full flex-col items-center justify-center gap-4 p-8 text-center">
            <Wordmark width={185} height={40} />
            <p className="m-0">{translate("这是 {0} 的界面开发服务，没有剪辑功能。", { 0: "vantrel" })}</p>
            <p className="m-0">
                {translate("请运行")} <code>scripts/run</code> {translate("打开桌面应用。")}
            </p>
        </main>
    );
}
