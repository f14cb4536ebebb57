// The account dialog's link to the backend: the account read on creation,
// on opening, on window focus and when another screen says it changed; one
// browser login at a time, polled every 2 s until confirmed or expired; the
// sign-out and the website pages.
import type { Bridge } from "../bridge/bridge";
import { dispatchPageEvent, listenPageEvent } from "../bridge/events";
import { stripInvokeError } from "../failures/failure-text";
import { loginExpired, type PendingLogin } from "../model/account";
import { appStore, changeAccount } from "./app-store";

export const loginPollInterval = 2000;
export const loginExpiredMessage = "登录请求已过期，请重新登录";
export const loginUnavailableMessage = "当前环境未启用账户登录";

export type AccountFlow = ReturnType<typeof createAccountFlow>;

export function createAccountFlow(bridge: Bridge) {
    let connected = false;
    let pollTimer = 0;
    let starting = false;
    // Counts the errors shown, so that an account read that began before one does not clear it.
    let errorsShown = 0;
    const held = () => appStore.get().account;
    const fail = (error: unknown, more: Parameters<typeof changeAccount>[0] = () => ({})) => {
        errorsShown += 1;
        changeAccount((state) => ({ ...more(state), error: stripInvokeError(error) }));
    };

    async function readAccount(): Promise<void> {
        const errorsBefore = errorsShown;
        try {
            const account = await bridge.cloudAccount();
            changeAccount((state) => ({ account, error: errorsShown === errorsBefore ? "" : state.error }));
        } catch (error) {
            fail(error);
        }
    }

    function open(): void {
        changeAccount(() => ({ open: true }));
        void readAccount();
    }

    const close = () => changeAccount(() => ({ open: false }));

    function schedulePoll(login: PendingLogin): void {
        window.clearTimeout(pollTimer);
        if (connected) pollTimer = window.setTimeout(() => void poll(login), loginPollInterval);
    }

    /** One poll of `login`; an answer for a login that was forgotten meanwhile is dropped. */
    async function poll(login: PendingLogin): Promise<void> {
        const stillPending = () => held().pendingLogin === login;
        if (!stillPending()) return;
        try {
            if (loginExpired(login, Date.now())) throw new Error(loginExpiredMessage);
            const answer = await bridge.cloudLoginPoll();
            if (!stillPending()) return;
            if (answer.connected !== true) return schedulePoll(login);
            changeAccount(() => ({ pendingLogin: undefined }));
            await readAccount();
            const source = held().loginSource;
            if (source === "agent-picker") close();
            dispatchPageEvent("vantrel-cloud-changed", { source });
        } catch (error) {
            if (stillPending()) fail(error, () => ({ pendingLogin: undefined }));
        }
    }

    /** Starts a browser login for `source`; ignored while one starts, one is pending or the dialog is busy. */
    async function startLogin(source = ""): Promise<void> {
        const state = held();
        if (starting || state.pendingLogin || state.busy) return;
        starting = true;
        changeAccount(() => ({ loginSource: source, busy: true, error: "" }));
        open();
        try {
            if (typeof bridge.cloudLogin !== "function") throw new Error(loginUnavailableMessage);
            const login = await bridge.cloudLogin();
            changeAccount(() => ({ pendingLogin: login }));
            schedulePoll(login);
            await bridge.openUrl(login.url);
        } catch (error) {
            fail(error);
        } finally {
            starting = false;
            changeAccount(() => ({ busy: false }));
        }
    }

    async function signOut(): Promise<void> {
        if (held().busy) return;
        changeAccount(() => ({ busy: true }));
        try {
            await bridge.cloudDisconnect();
            window.clearTimeout(pollTimer);
            changeAccount(() => ({ pendingLogin: undefined }));
            await readAccount();
            dispatchPageEvent("vantrel-cloud-changed");
        } catch (error) {
            fail(error);
        } finally {
            changeAccount(() => ({ busy: false }));
        }
    }

    async function openUrl(url: string): Promise<void> {
        try {
            await bridge.openUrl(url);
        } catch (error) {
            fail(error);
        }
    }

    /** Starts listening; answers the function that stops, which also forgets a pending login. */
    function connect(): () => void {
        connected = true;
        void readAccount();
        const reread = () => void readAccount();
        window.addEventListener("focus", reread);
        const stops = [
            listenPageEvent("vantrel-cloud-changed", reread),
            listenPageEvent("vantrel-credits-changed", reread),
            listenPageEvent("vantrel-open-account", open),
            listenPageEvent("vantrel-start-login", (detail) => void startLogin(detail?.source ?? "")),
        ];
        return () => {
            connected = false;
            window.clearTimeout(pollTimer);
            window.removeEventListener("focus", reread);
            for (const stop of stops) stop();
            changeAccount(() => ({ pendingLogin: undefined }));
        };
    }

    return { connect, open, close, startLogin, signOut, openUrl };
}
