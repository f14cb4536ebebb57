/** @vitest-environment jsdom */
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Account } from "../../src/model/account";
import type { AgentConfigOption } from "../../src/model/agent-config";
import { createAgentSetupController, type AgentSetupBridge } from "../../src/features/agent-picker/agent-setup-controller";
import { agentSetup, chooseAgent } from "../../src/store/agent-setup";
import { receiveRefresh, receiveStartup, resetAppStore } from "../../src/store/app-store";

const project = (id: string) => ({ id, name: id, revision: 1, assets: [] });
const options = (model: string): AgentConfigOption[] => [
    { id: "model", category: "model", type: "select", currentValue: model, options: [{ value: model, name: model }] },
];

/** A promise the test settles when it likes. */
function later<T>() {
    let settle: { resolve: (value: T) => void; reject: (reason: unknown) => void } = { resolve: () => undefined, reject: () => undefined };
    const promise = new Promise<T>((resolve, reject) => (settle = { resolve, reject }));
    return { promise, ...settle };
}

const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

function scriptedBridge(available: string[]) {
    return {
        agents: vi.fn(async () => ["viz", "codex", "claude", "kimi"].map((id) => ({ id, available: available.includes(id) }))),
        cloudAccount: vi.fn(async (): Promise<Account> => ({ connected: true, balance: 10 })),
        cloudAgentModels: vi.fn(async (): Promise<unknown> => ({ enabled: true, priceVersion: "p1", catalogVersion: "c1", models: [] })),
        agentConfigOptions: vi.fn(async (_project: string, agent: string): Promise<AgentConfigOption[]> => options(`${agent}-model`)),
        setAgentConfigOption: vi.fn(async (): Promise<AgentConfigOption[]> => options("changed")),
    };
}

function fakeBridge(available: string[], overrides: Partial<ReturnType<typeof scriptedBridge>> = {}) {
    return { ...scriptedBridge(available), ...overrides } satisfies AgentSetupBridge;
}

let stop = () => undefined as void;

beforeEach(() => {
    localStorage.clear();
    resetAppStore();
    receiveStartup({ appVersion: "1", mediaBaseUrl: "", projects: [project("p1")], jobs: [] });
});
afterEach(() => stop());

describe("the agent setup", () => {
    it("reads the outside agents' options once each, one after another, and only the available ones", async () => {
        const codex = later<AgentConfigOption[]>();
        const bridge = fakeBridge(["viz", "codex", "kimi"], {
            agentConfigOptions: vi.fn((_project: string, agent: string) => (agent === "codex" ? codex.promise : Promise.resolve(options(`${agent}-model`)))),
        });
        stop = createAgentSetupController(bridge).start();
        await settled();
        // Kimi waits for codex's answer.
        expect(bridge.agentConfigOptions.mock.calls.map(([, agent]) => agent).sort()).toEqual(["codex", "viz"]);
        codex.reject(new Error("codex-acp missing"));
        await settled();
        expect(bridge.agentConfigOptions.mock.calls.map(([, agent]) => agent).sort()).toEqual(["codex", "kimi", "viz"]);
        expect(Object.keys(agentSetup().options).sort()).toEqual(["kimi", "viz"]);
        expect(agentSetup().configError).toBe("");
    });

    it("reports the chosen agent's failed read once, and asks again only when the picker opens", async () => {
        const bridge = fakeBridge(["viz"], { agentConfigOptions: vi.fn(async () => Promise.reject(new Error("模型服务尚未就绪"))) });
        const controller = createAgentSetupController(bridge);
        stop = controller.start();
        await settled();
        expect(agentSetup().configError).toBe("模型服务尚未就绪");
        receiveRefresh({ projects: [project("p1")] });
        chooseAgent("viz");
        await settled();
        expect(bridge.agentConfigOptions).toHaveBeenCalledTimes(1);

        bridge.agentConfigOptions.mockImplementation(async () => options("again"));
        controller.refreshOnOpen();
        expect(agentSetup().configError).toBe("");
        await settled();
        expect(agentSetup().options.viz).toEqual(options("again"));
        expect(agentSetup().optionsLoading).toBe(false);
    });

    it("keeps only the latest account read when answers arrive out of order", async () => {
        const first = later<Account>();
        const bridge = fakeBridge(["viz"]);
        bridge.cloudAccount.mockImplementationOnce(() => first.promise).mockImplementationOnce(async () => ({ connected: false }));
        stop = createAgentSetupController(bridge).start();
        window.dispatchEvent(new Event("focus"));
        await settled();
        first.resolve({ connected: true, balance: 3 });
        await settled();
        expect(agentSetup().account).toEqual({ connected: false, balance: 0 });
    });

    it.each<[string, (bridge: ReturnType<typeof fakeBridge>) => void]>([
        [
            "the hosted catalogue's price version",
            (bridge) => {
                bridge.cloudAgentModels.mockImplementation(async () => ({ enabled: true, priceVersion: "p2", catalogVersion: "c1", models: [] }));
                window.dispatchEvent(new Event("vantrel-credits-changed"));
            },
        ],
        ["the project", () => receiveStartup({ appVersion: "1", mediaBaseUrl: "", projects: [project("p2")], jobs: [] })],
    ])("empties the options when %s changes, and reads the chosen agent's again", async (_, change) => {
        const bridge = fakeBridge(["viz"]);
        stop = createAgentSetupController(bridge).start();
        await settled();
        expect(agentSetup().options.viz).toEqual(options("viz-model"));
        bridge.agentConfigOptions.mockImplementation(async () => options("fresh"));
        change(bridge);
        await settled();
        expect(agentSetup().options).toEqual({ viz: options("fresh") });
        expect(bridge.agentConfigOptions).toHaveBeenCalledTimes(2);
    });

    it.each<[string, unknown, unknown, boolean]>([
        ["a number kept", 7, 7, false],
        ["a number raised", 7, 8, true],
        ["an object kept", { major: 2, minor: 1 }, { major: 2, minor: 1 }, false],
        ["an object changed", { major: 2, minor: 1 }, { major: 2, minor: 2 }, true],
        ["a text become a number", "c1", 1, true],
    ])("reads a catalogue version of any JSON (%s) and empties the options only when it changes", async (_, before, after, emptied) => {
        const catalogue = (catalogVersion: unknown) => ({ enabled: true, priceVersion: "p1", catalogVersion, models: "all of them" });
        const bridge = fakeBridge(["viz"], { cloudAgentModels: vi.fn(async (): Promise<unknown> => catalogue(before)) });
        stop = createAgentSetupController(bridge).start();
        await settled();
        expect(agentSetup().cloudError).toBe("");
        expect(agentSetup().hostedCatalogue?.enabled).toBe(true);
        expect(agentSetup().options.viz).toEqual(options("viz-model"));
        bridge.cloudAgentModels.mockImplementation(async () => catalogue(after));
        window.dispatchEvent(new Event("vantrel-credits-changed"));
        await settled();
        expect(bridge.agentConfigOptions).toHaveBeenCalledTimes(emptied ? 2 : 1);
        expect(agentSetup().options.viz).toEqual(options("viz-model"));
    });

    it("drops an options answer asked for before the options were emptied", async () => {
        const slow = later<AgentConfigOption[]>();
        const bridge = fakeBridge(["viz"], { agentConfigOptions: vi.fn(() => slow.promise) });
        stop = createAgentSetupController(bridge).start();
        await settled();
        bridge.agentConfigOptions.mockImplementation(async () => options("p2-model"));
        receiveStartup({ appVersion: "1", mediaBaseUrl: "", projects: [project("p2")], jobs: [] });
        await settled();
        slow.resolve(options("p1-model"));
        await settled();
        expect(agentSetup().options.viz).toEqual(options("p2-model"));
    });
});
