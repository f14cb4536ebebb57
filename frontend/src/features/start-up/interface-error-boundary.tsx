import "./start-up.css";
import { Component, type ReactNode } from "react";
import { translate, translateMessage } from "../../language/language";
import { Wordmark } from "../../ui/wordmark";

declare global {
    interface Window {
        __vantrelError?: string;
    }
}

/** Replaces the whole page with a failure screen when anything below fails to render. */
export class InterfaceErrorBoundary extends Component<{ children: ReactNode }, { error?: Error }> {
    state: { error?: Error } = {};

    static getDerivedStateFromError(error: unknown) {
        return { error: error instanceof Error ? error : new Error(String(error)) };
    }

    componentDidCatch(error: unknown) {
        const failure = error instanceof Error ? error : new Error(String(error));
        window.__vantrelError = failure.stack ?? failure.message;
        console.error("interface failure", failure);
    }

    render() {
        const { error } = this.state;
        if (!error) return this.props.children;
        return (
            <main className="interface-failure flex h-full flex-col items-center justify-center gap-4 p-8" role="alert">
                <Wordmark width={185} height={40} />
                <h1 className="m-0 text-xl">{translate("界面暂时无法显示")}</h1>
                <p className="m-0">{translate("请重新加载界面。已保存的项目和素材会保留。")}</p>
                <button type="button" className="primary" onClick={() => window.location.reload()}>
                    {translate("重新加载")}
                </button>
                <details>
                    <summary>{translate("错误信息")}</summary>
                    <pre className="whitespace-pre-wrap">{translateMessage(error.message)}</pre>
                </details>
            </main>
        );
    }
}
