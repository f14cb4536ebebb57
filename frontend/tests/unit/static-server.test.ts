import { get as httpGet } from "node:http";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { parseByteRange, startStaticServer, type StaticServer } from "../support/static-server";

describe("byte ranges", () => {
    it.each([
        ["bytes=0-99", 1000, { start: 0, end: 99 }],
        ["bytes=900-", 1000, { start: 900, end: 999 }],
        ["bytes=990-2000", 1000, { start: 990, end: 999 }],
        ["bytes=-100", 1000, { start: 900, end: 999 }],
        ["bytes=-5000", 1000, { start: 0, end: 999 }],
        ["bytes=1000-", 1000, "unsatisfiable"],
        ["bytes=50-10", 1000, "unsatisfiable"],
        ["bytes=-0", 1000, "unsatisfiable"],
        ["bytes=0-", 0, "unsatisfiable"],
        ["bytes=0-1,5-9", 1000, undefined],
        ["items=0-1", 1000, undefined],
        ["bytes=-", 1000, undefined],
        [undefined, 1000, undefined],
    ] as const)("%s of %i bytes", (header, size, expected) => {
        expect(parseByteRange(header, size)).toEqual(expected);
    });
});

describe("static server", () => {
    let server: StaticServer;
    const folder = mkdtempSync(join(tmpdir(), "vantrel-static-"));
    beforeAll(async () => {
        for (const sub of ["site/brand", "fixtures", "media"]) mkdirSync(join(folder, sub), { recursive: true });
        writeFileSync(join(folder, "site/index.html"), "page");
        writeFileSync(join(folder, "site/about.html"), "about");
        writeFileSync(join(folder, "site/brand/mark.svg"), "<svg/>");
        writeFileSync(join(folder, "secret.txt"), "outside");
        writeFileSync(join(folder, "media/clip.bin"), Buffer.from([...Array(256).keys()]));
        server = await startStaticServer({ site: join(folder, "site"), fixtures: join(folder, "fixtures"), media: join(folder, "media") });
    });
    afterAll(() => server.close());

    const get = async (path: string, headers: Record<string, string> = {}) => {
        const response = await fetch(server.url + path, { headers });
        return { status: response.status, type: response.headers.get("content-type"), body: await response.text() };
    };

    // A path as sent, without the URL parser's clean-up of ".." segments.
    const rawGet = (path: string) =>
        new Promise<{ status: number; body: string }>((resolve, reject) => {
            httpGet(server.url + "/", { path }, (response) => {
                let body = "";
                response.on("data", (chunk) => (body += chunk));
                response.on("end", () => resolve({ status: response.statusCode ?? 0, body }));
            }).on("error", reject);
        });

    it("serves the site with the shell's fall-backs", async () => {
        expect(await get("/")).toMatchObject({ status: 200, body: "page", type: "text/html; charset=utf-8" });
        expect(await get("/about")).toMatchObject({ body: "about" });
        expect(await get("/brand/mark.svg")).toMatchObject({ body: "<svg/>", type: "image/svg+xml" });
        expect(await get("/brand")).toMatchObject({ status: 200, body: "page" });
        expect(await get("/Brand/mark.svg")).toMatchObject({ body: "page" });
        expect(await rawGet("/../secret.txt")).toMatchObject({ body: "page" });
        expect(await rawGet("/..%2fsecret.txt")).toMatchObject({ body: "page" });
    });

    it("serves media by byte range, and refuses paths outside its folder", async () => {
        const response = await fetch(`${server.url}/media/clip.bin`, { headers: { Range: "bytes=10-19" } });
        expect(response.status).toBe(206);
        expect(response.headers.get("content-range")).toBe("bytes 10-19/256");
        expect([...new Uint8Array(await response.arrayBuffer())]).toEqual([10, 11, 12, 13, 14, 15, 16, 17, 18, 19]);
        expect((await get("/media/clip.bin", { Range: "bytes=300-" })).status).toBe(416);
        expect((await get("/media/clip.bin")).status).toBe(200);
        expect(await rawGet("/media/../secret.txt")).toMatchObject({ body: "page" });
        expect((await rawGet("/media/..%2fsecret.txt")).status).toBe(404);
        expect((await rawGet("/media/%2e%2e%2fsecret.txt")).status).toBe(404);
        expect((await get("/media/missing.bin")).status).toBe(404);
    });
});
