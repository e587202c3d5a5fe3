import { describe, expect, it } from "vitest";
import { findLinks } from "./links";

describe("web addresses in text", () => {
  it.each<[string, string[], string[]?]>([
    ["no address here", []],
    ["Veja https://quorath.example/regras para mais.", ["https://quorath.example/regras"]],
    ["(http://a.example/x)", ["http://a.example/x"]],
    ["http://en.wikipedia.org/wiki/Foo_(bar).", ["http://en.wikipedia.org/wiki/Foo_(bar)"]],
    [
      "two: http://a.example, https://b.example/?q=1&r=2!",
      ["http://a.example", "https://b.example/?q=1&r=2"],
      ["http://a.example/", "https://b.example/?q=1&r=2"],
    ],
    ["HTTPS://LOUD.EXAMPLE/Path", ["HTTPS://LOUD.EXAMPLE/Path"], ["https://loud.example/Path"]],
    ["ftp://files.example and javascript:alert(1) and file:///etc/passwd", []],
    ["http:// alone", []],
  ])("%j", (text, shown, opened = shown) => {
    const links = findLinks(text);
    expect(links.map((l) => text.slice(l.start, l.end))).toEqual(shown);
    expect(links.map((l) => l.url)).toEqual(opened);
  });
});
