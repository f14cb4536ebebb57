// The peer the MCP benchmark measures against: a minimal server on the
// official TypeScript SDK with one tool, get_project, that reads and parses
// the project document named on the command line on every call and answers
// with its text and its structured form, as the program does.
import { readFile } from "node:fs/promises";
import { McpServer } from "@modelcontextprotocol/sdk/server/mcp.js";
import { StdioServerTransport } from "@modelcontextprotocol/sdk/server/stdio.js";
import { z } from "zod";

const documentPath = process.argv[2];
const server = new McpServer({ name: "bench-peer", version: "1.0.0" });
server.registerTool(
  "get_project",
  {
    description: "Read the project.",
    inputSchema: { projectId: z.string().uuid() },
    outputSchema: { result: z.any() },
  },
  async () => {
    const document = JSON.parse(await readFile(documentPath, "utf8"));
    delete document.history;
    return { content: [{ type: "text", text: JSON.stringify(document) }], structuredContent: { result: document } };
  },
);
await server.connect(new StdioServerTransport());
