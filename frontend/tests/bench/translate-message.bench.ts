// translateMessage's two ends: an exact row (one look-up) and a message that
// matches no row (every pattern tried). Vitest prints how many times faster
// the exact hit is; the ratio is the figure to watch as the table grows.
import { bench, describe } from "vitest";
import { translateMessage } from "../../src/language/language";

describe("translateMessage", () => {
    bench("an exact row", () => {
        translateMessage("项目已被其他操作更新，请刷新后重试");
    });
    bench("no row matches (every pattern tried)", () => {
        translateMessage("这是一条没有任何对应行的后端消息，长度和普通错误消息相近");
    });
});
