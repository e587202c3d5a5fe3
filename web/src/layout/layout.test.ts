import { describe, expect, it } from "vitest";
import { defaultLayout, readLayout } from "./layout";

describe("layout setting", () => {
  it.each([null, 7, "x", [], { panels: 3 }, { width: "wide" }])("falls back to the defaults for %j", (stored) => {
    expect(readLayout(stored)).toEqual(defaultLayout());
  });

  it("reads what was stored and bounds it", () => {
    const layout = readLayout({
      width: 5000,
      panels: { map: { shown: false, height: 10 }, who: { shown: true, height: null }, nonsense: { shown: true } },
      chat: "window",
      translucent: true,
      mapZoom: 99,
    });
    expect(layout.width).toBe(900);
    expect(layout.panels.map).toEqual({ shown: false, height: 48 });
    expect(layout.panels.who).toEqual({ shown: true, height: null });
    expect(layout.panels.vitals).toEqual(defaultLayout().panels.vitals);
    expect(layout).toMatchObject({ chat: "window", translucent: true, mapZoom: 4 });
    expect("nonsense" in layout.panels).toBe(false);
  });

  it("keeps a field that cannot be read at its default", () => {
    const layout = readLayout({ chat: "floating", panels: { map: { shown: "maybe", height: -1 } } });
    expect(layout.chat).toBe("dock");
    expect(layout.panels.map).toEqual({ shown: true, height: 48 });
  });
});
