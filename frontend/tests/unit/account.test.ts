import { describe, expect, it } from "vitest";
import { accountDisplayName, accountPageUrl, avatarLetter, balanceText, loginExpired, secondaryEmail, type Account } from "../../src/model/account";

describe("balanceText", () => {
    it.each<[string, unknown, "en" | "zh", string]>([
        ["groups and keeps one decimal", 1234.5, "en", "1,234.5"],
        ["groups in Chinese too", 1234.5, "zh", "1,234.5"],
        ["rounds to two decimals", 0.125, "en", "0.13"],
        ["shows a whole number without decimals", 1_000_000, "en", "1,000,000"],
        ["shows zero", 0, "en", "0"],
        ["a negative balance", -12.345, "en", "-12.35"],
        ["an absent balance", undefined, "en", "—"],
        ["a balance that is not a number", "12", "en", "—"],
        ["a balance that is not finite", Number.NaN, "zh", "—"],
    ])("%s", (_, balance, locale, shown) => {
        expect(balanceText({ connected: true, balance }, locale)).toBe(shown);
    });
});

describe("the account's name and avatar", () => {
    it.each<[string, Account, string, string, string]>([
        ["a name and an email", { name: "  lin Mei ", email: "lin@example.com" }, "lin Mei", "L", "lin@example.com"],
        ["only an email", { email: "mei@example.com" }, "mei@example.com", "M", ""],
        ["a blank name falls back to the email", { name: "   ", email: "z@example.com" }, "z@example.com", "Z", ""],
        ["a name without an email", { name: "Ada" }, "Ada", "A", ""],
        ["neither", {}, "", "", ""],
        ["names that are not texts", { name: 42, email: null }, "", "", ""],
        ["a character outside the basic plane stays whole", { name: "𠮷野" }, "𠮷野", "𠮷", ""],
    ])("%s", (_, account, name, letter, email) => {
        expect(accountDisplayName(account)).toBe(name);
        expect(avatarLetter(account)).toBe(letter);
        expect(secondaryEmail(account)).toBe(email);
    });
});

describe("accountPageUrl", () => {
    it.each<[string, Account | undefined, "en" | "zh", string]>([
        ["the account's address in English", { url: "https://cloud.example" }, "en", "https://cloud.example/pricing"],
        ["with /zh in Chinese", { url: "https://cloud.example" }, "zh", "https://cloud.example/zh/pricing"],
        ["without a doubled slash", { url: "https://cloud.example/" }, "en", "https://cloud.example/pricing"],
        ["the website without an account address", { connected: false }, "zh", "https://site.example/zh/pricing"],
        ["the website without an account", undefined, "en", "https://site.example/pricing"],
    ])("%s", (_, account, locale, url) => {
        expect(accountPageUrl(account, "https://site.example", locale, "/pricing")).toBe(url);
    });
});

describe("loginExpired", () => {
    const at = Date.parse("2026-01-05T10:00:00Z");
    it.each<[string, string | null | undefined, boolean]>([
        ["a time already passed", "2026-01-05T09:59:59.999Z", true],
        ["the very moment", "2026-01-05T10:00:00Z", false],
        ["a time to come", "2026-01-05T10:05:00Z", false],
        ["no time", null, false],
        ["an unreadable time", "soon", false],
    ])("%s", (_, expiresAt, expired) => {
        expect(loginExpired({ url: "https://cloud.example/desktop-connect?request=r", expiresAt }, at)).toBe(expired);
    });
});
