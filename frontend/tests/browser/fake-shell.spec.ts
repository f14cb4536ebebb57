import { expect, test } from "../support/fixtures";

// A page without the application's script, so that the log holds only what a test sends.
const blankPage = "/__fixtures__/blank.html";

test.describe("fake shell", () => {
    test("answers native_call from its script and rejects with the message text", async ({ page, shell }) => {
        shell.handle("renameProject", (args) => ({ id: args.id, name: args.name, revision: 4 }));
        shell.handle("deleteProject", () => {
            throw "项目正在被其他操作使用，请稍后重试";
        });
        await page.goto(blankPage);

        const results = await page.evaluate(async () => {
            const shellInterface = window.__VANTREL_SHELL__!;
            const renamed = await shellInterface.invoke("native_call", {
                operation: "renameProject",
                args: { id: "p1", revision: 3, name: "Trip" },
            });
            const failures = [];
            for (const operation of ["deleteProject", "noSuchOperation"]) {
                try {
                    await shellInterface.invoke("native_call", { operation, args: { id: "p1" } });
                    failures.push("resolved");
                } catch (error) {
                    failures.push({ type: typeof error, error });
                }
            }
            return { renamed, failures };
        });
        expect(results.renamed).toEqual({ id: "p1", name: "Trip", revision: 4 });
        expect(results.failures).toEqual([
            { type: "string", error: "项目正在被其他操作使用，请稍后重试" },
            { type: "string", error: "未知操作 noSuchOperation" },
        ]);
        expect(shell.callsOf("renameProject")).toEqual([{ id: "p1", revision: 3, name: "Trip" }]);
    });

    test("delivers events and file drops to listeners until they unlisten", async ({ page, shell }) => {
        await page.goto(blankPage);
        await page.evaluate(async () => {
            const shellInterface = window.__VANTREL_SHELL__!;
            const seen: unknown[] = [];
            (window as unknown as { seen: unknown[] }).seen = seen;
            const unlisten = await shellInterface.listen("project-changed", (event) => seen.push(event));
            await shellInterface.onFileDrop((phase, paths) => seen.push({ phase, paths }));
            (window as unknown as { unlisten: () => Promise<unknown> }).unlisten = unlisten;
        });
        expect(shell.listenedEvents().sort()).toEqual(["project-changed", "vantrel-file-drop"]);

        expect(await shell.emit("project-changed", { projectId: "p1" })).toBe(1);
        expect(await shell.dropFiles("drop", ["/tmp/a.mp4", "/tmp/b 2.wav"])).toBe(1);
        expect(await shell.emit("job-progress", {})).toBe(0);
        await page.evaluate(() => (window as unknown as { unlisten: () => Promise<unknown> }).unlisten());
        expect(await shell.emit("project-changed", { projectId: "p2" })).toBe(0);

        expect(await page.evaluate(() => (window as unknown as { seen: unknown[] }).seen)).toEqual([
            { event: "project-changed", payload: { projectId: "p1" } },
            { phase: "drop", paths: ["/tmp/a.mp4", "/tmp/b 2.wav"] },
        ]);
    });

    test("passes channels as references and carries messages back on them", async ({ page, shell }) => {
        let channel: unknown;
        shell.handleCommand("agent_subscribe", (args) => {
            channel = args.channel;
            return { subscriptionId: "s1" };
        });
        await page.goto(blankPage);
        const answer = await page.evaluate(async () => {
            const shellInterface = window.__VANTREL_SHELL__!;
            const received: unknown[] = [];
            (window as unknown as { received: unknown[] }).received = received;
            const events = new shellInterface.Channel();
            events.onmessage = (message) => received.push(message);
            return shellInterface.invoke("agent_subscribe", { projectId: "p1", channel: events });
        });
        expect(answer).toEqual({ subscriptionId: "s1" });
        expect(channel).toMatch(/^__CHANNEL__:\d+$/);

        await shell.sendToChannel(channel, { kind: "text", text: "好的" });
        expect(await page.evaluate(() => (window as unknown as { received: unknown[] }).received)).toEqual([{ kind: "text", text: "好的" }]);
    });

    test("records the window gestures", async ({ page, shell }) => {
        await page.goto(blankPage);
        await page.evaluate(async () => {
            await window.__VANTREL_SHELL__!.startDragging();
            await window.__VANTREL_SHELL__!.toggleMaximize();
        });
        expect(shell.calls.map((call) => call.command)).toEqual(["plugin:window|start_dragging", "plugin:window|toggle_maximize"]);
    });

    test("lets a test drive the page's timers with the clock", async ({ page, shell }) => {
        await page.clock.install();
        await page.goto(blankPage);
        await page.evaluate(() => {
            setInterval(() => void window.__VANTREL_SHELL__!.invoke("native_call", { operation: "refresh", args: {} }), 1000);
        });
        await page.clock.runFor(3000);
        await expect.poll(() => shell.callsOf("refresh").length).toBe(3);
    });
});

test("serves media fixtures with byte ranges that the video element plays from", async ({ page, shell }) => {
    await page.goto(blankPage);
    const media = `${shell.mediaBaseUrl}/clip.mp4`;
    const partial = await page.evaluate(async (url) => {
        const response = await fetch(url, { headers: { Range: "bytes=0-99" } });
        return { status: response.status, range: response.headers.get("Content-Range"), length: (await response.arrayBuffer()).byteLength };
    }, media);
    expect(partial).toMatchObject({ status: 206, length: 100 });
    expect(partial.range).toMatch(/^bytes 0-99\/\d+$/);

    const duration = await page.evaluate(
        (url) =>
            new Promise<number>((resolve, reject) => {
                const video = document.createElement("video");
                video.muted = true;
                video.onloadedmetadata = () => resolve(video.duration);
                video.onerror = () => reject(new Error(`video error ${video.error?.code}`));
                video.src = url;
            }),
        media,
    );
    expect(duration).toBeGreaterThan(0.9);
    expect(duration).toBeLessThan(1.2);
});
