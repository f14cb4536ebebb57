import "./start-up.css";
import { translate, useInterfaceLocale } from "../../language/language";

/**
 * The screen shown until the application's state is there: the wordmark, a
 * spinner and a line of status, the notice when there is one (shown as it
 * came), else "正在打开项目…".
 */
export function LoadingScreen({ notice }: { notice?: string }) {
    useInterfaceLocale();
    const opening = translate("正在打开项目…");
    return (
        <main className="loading-screen flex h-full flex-col items-center justify-center gap-6" aria-busy="true">
            <img className="loading-screen__wordmark" src="./brand/svg/vantrelmark-on-dark.svg" width={185} height={40} alt="vantrel" draggable={false} />
            <div className="flex items-center gap-3">
                <span className="spinner" role="progressbar" aria-label={opening} />
                <p className="loading-screen__status m-0">{notice ?? opening}</p>
            </div>
        </main>
    );
}
