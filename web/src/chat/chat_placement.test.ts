import { describe, expect, it } from "vitest";
import { chatBounds } from "./chat_placement";

const screen = { left: 0, top: 0, width: 1920, height: 1080 };

describe("chat window placement", () => {
  it.each([
    ["right of a window with room", { x: 100, y: 50, width: 800, height: 700 }, 1, { x: 900, y: 50, width: 360, height: 700 }],
    ["left when the right edge is near", { x: 1000, y: 50, width: 900, height: 700 }, 1, { x: 640, y: 50, width: 360, height: 700 }],
    ["scaled to physical pixels", { x: 100, y: 50, width: 800, height: 700 }, 2, { x: 1800, y: 100, width: 360, height: 700 }],
    ["a short window gets a usable height", { x: 0, y: 0, width: 400, height: 100 }, 1, { x: 400, y: 0, width: 360, height: 240 }],
    ["kept on screen vertically", { x: 0, y: 1000, width: 400, height: 300 }, 1, { x: 400, y: 780, width: 360, height: 300 }],
  ])("%s", (_, main, scale, bounds) => {
    expect(chatBounds(main, screen, scale)).toEqual(bounds);
  });

  it.each([
    ["a window as wide as the screen", { x: 0, y: 0, width: 1700, height: 800 }, { x: 1340, y: 0, width: 360, height: 800 }],
    ["a window reaching past the screen's edge", { x: 100, y: 0, width: 1900, height: 800 }, { x: 1560, y: 0, width: 360, height: 800 }],
  ])("with no room beside it, over the right edge of %s", (_, main, bounds) => {
    expect(chatBounds(main, screen, 1)).toEqual(bounds);
  });
});
