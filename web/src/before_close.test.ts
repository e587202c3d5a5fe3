import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { beforeClose, finishAll } from "./before_close";

beforeEach(() => vi.stubGlobal("window", {}));
afterEach(() => vi.unstubAllGlobals());

describe("beforeClose", () => {
  it("runs every finisher, also after one that fails, and forgets unregistered ones", async () => {
    const ran: string[] = [];
    const dropFailing = beforeClose(async () => {
      ran.push("failing");
      throw new Error("disk full");
    });
    beforeClose(async () => void ran.push("settings"));
    const dropGone = beforeClose(async () => void ran.push("gone"));
    dropGone();
    expect(window.quorathBeforeClose).toBe(finishAll);
    await expect(finishAll()).resolves.toBeUndefined();
    expect(ran.sort()).toEqual(["failing", "settings"]);
    dropFailing();
  });
});
