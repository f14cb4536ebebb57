// The browser tests' web server on 127.0.0.1 and a port the system picks:
// the built front end with the shell's fall-backs, the tests' own pages
// under /__fixtures__/ with their scripts under /__harness__/, and media files
// under /media/ with byte ranges.
import { createReadStream, statSync } from "node:fs";
import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { extname, resolve, sep } from "node:path";

export interface StaticServerFolders {
    /** The built front end (dist/). */
    site: string;
    /** Pages and files of the tests, served under /__fixtures__/. */
    fixtures: string;
    /** Media files, served under /media/ with byte ranges. */
    media: string;
    /** Scripts of the test pages, served under /__harness__/. */
    harness?: string;
}

export interface StaticServer {
    url: string;
    close(): Promise<void>;
}

const contentTypes: Record<string, string> = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".woff2": "font/woff2",
    ".txt": "text/plain; charset=utf-8",
    ".md": "text/markdown; charset=utf-8",
    ".mp4": "video/mp4",
    ".webm": "video/webm",
    ".m4a": "audio/mp4",
    ".wav": "audio/wav",
};

export type ByteRange = { start: number; end: number } | "unsatisfiable" | undefined;

/**
 * One range of a "Range: bytes=…" header over a file of `size` bytes, the end
 * inclusive; undefined when the header asks for no single byte range (the
 * whole file is sent), "unsatisfiable" when the range lies outside the file.
 */
export function parseByteRange(header: string | undefined, size: number): ByteRange {
    const match = header?.match(/^bytes=(\d*)-(\d*)$/);
    if (!match || (match[1] === "" && match[2] === "")) return undefined;
    if (match[1] === "") {
        const suffix = Number(match[2]);
        if (suffix === 0 || size === 0) return "unsatisfiable";
        return { start: Math.max(0, size - suffix), end: size - 1 };
    }
    const start = Number(match[1]);
    const end = match[2] === "" ? size - 1 : Math.min(Number(match[2]), size - 1);
    if (start >= size || end < start) return "unsatisfiable";
    return { start, end };
}

/** The file below `root` that a decoded request path names, or undefined when it would leave `root`. */
function fileBelow(root: string, path: string): string | undefined {
    const full = resolve(root, "." + path);
    return full === root || full.startsWith(root + sep) ? full : undefined;
}

function isFile(path: string | undefined): path is string {
    try {
        return path !== undefined && statSync(path).isFile();
    } catch {
        return false;
    }
}

function sendFile(request: IncomingMessage, response: ServerResponse, file: string, ranges: boolean) {
    const size = statSync(file).size;
    const headers: Record<string, string | number> = {
        "Content-Type": contentTypes[extname(file).toLowerCase()] ?? "application/octet-stream",
        "Cache-Control": "no-store",
    };
    let range: ByteRange = undefined;
    if (ranges) {
        headers["Accept-Ranges"] = "bytes";
        range = parseByteRange(request.headers.range, size);
    }
    if (range === "unsatisfiable") {
        response.writeHead(416, { ...headers, "Content-Range": `bytes */${size}` }).end();
        return;
    }
    const { start, end } = range ?? { start: 0, end: size - 1 };
    if (range) headers["Content-Range"] = `bytes ${start}-${end}/${size}`;
    headers["Content-Length"] = size === 0 ? 0 : end - start + 1;
    response.writeHead(range ? 206 : 200, headers);
    if (request.method === "HEAD" || size === 0) response.end();
    else createReadStream(file, { start, end }).pipe(response);
}

/** The shell's look-up of a page path: the path, then with ".html", then its "index.html", then the page. */
function siteFile(site: string, path: string): string | undefined {
    const trimmed = path.replace(/\/+$/, "");
    const candidates = trimmed === "" ? [] : [trimmed, trimmed + ".html", trimmed + "/index.html"];
    for (const candidate of [...candidates, "/index.html"]) {
        const file = fileBelow(site, candidate);
        if (isFile(file)) return file;
    }
    return undefined;
}

function handle(folders: StaticServerFolders, request: IncomingMessage, response: ServerResponse) {
    if (request.method !== "GET" && request.method !== "HEAD") {
        response.writeHead(405).end();
        return;
    }
    let path: string;
    try {
        path = decodeURIComponent(new URL(request.url ?? "/", "http://127.0.0.1").pathname);
    } catch {
        response.writeHead(400).end();
        return;
    }
    for (const [prefix, root, ranges] of [
        ["/__fixtures__/", folders.fixtures, false],
        ["/__harness__/", folders.harness, false],
        ["/media/", folders.media, true],
    ] as const) {
        if (!path.startsWith(prefix) || root === undefined) continue;
        const file = fileBelow(resolve(root), path.slice(prefix.length - 1));
        if (isFile(file)) sendFile(request, response, file, ranges);
        else response.writeHead(404).end();
        return;
    }
    const file = siteFile(resolve(folders.site), path);
    if (file) sendFile(request, response, file, false);
    else response.writeHead(404).end();
}

export async function startStaticServer(folders: StaticServerFolders): Promise<StaticServer> {
    const server = createServer((request, response) => handle(folders, request, response));
    await new Promise<void>((done, fail) => {
        server.once("error", fail);
        server.listen(0, "127.0.0.1", () => done());
    });
    const { port } = server.address() as AddressInfo;
    return {
        url: `http://127.0.0.1:${port}`,
        close: () =>
            new Promise<void>((done) => {
                server.closeAllConnections();
                server.close(() => done());
            }),
    };
}
