import { describe, expect, it } from "vitest";
import type { QuorathBridge } from "../bridge";
import { UpdateChecker, readUpdateInfo } from "./update_check";

function checker(answers: Record<string, () => unknown>) {
  const calls: string[] = [];
  const bridge = {
    invoke: async (cmd: string) => {
      calls.push(cmd);
      return answers[cmd]();
    },
  } as unknown as QuorathBridge;
  return { updates: new UpdateChecker(bridge), calls };
}

describe("update answers", () => {
  it.each([
    [null, null],
    [
      { version: "0.2.0", notes: "Mapa novo" },
      { version: "0.2.0", notes: "Mapa novo" },
    ],
    [
      { version: "0.2.0", notes: null },
      { version: "0.2.0", notes: null },
    ],
    [{ version: "0.2.0" }, { version: "0.2.0", notes: null }],
    [{ notes: "x" }, undefined],
    ["0.2.0", undefined],
    [{ version: 2 }, undefined],
  ])("%j", (answer, info) => {
    expect(readUpdateInfo(answer)).toEqual(info);
  });
});

describe("update checker", () => {
  it("offers an update found at start until put away, and the start check never brings it back", async () => {
    const { updates } = checker({ check_update: () => ({ version: "0.2.0", notes: "n" }) });
    await updates.check(false);
    expect(updates.state).toEqual({ kind: "offer", info: { version: "0.2.0", notes: "n" } });
    expect(updates.visible).toBe(true);
    updates.dismiss();
    expect(updates.visible).toBe(false);
    await updates.check(false);
    expect(updates.visible).toBe(false);
    await updates.check(true);
    expect(updates.visible).toBe(true);
  });

  it("stays quiet at start when there is nothing, and says so when asked", async () => {
    const { updates } = checker({ check_update: () => null });
    await updates.check(false);
    expect(updates.visible).toBe(false);
    await updates.check(true);
    expect(updates.state.kind).toBe("latest");
    expect(updates.visible).toBe(true);
  });

  it.each([
    [{ version: "0.2.0", notes: null }, "offer"],
    [null, "latest"],
  ])("a check asked for while the one at start runs shows the answer %j as %s", async (answer, kind) => {
    let answerNow: (value: unknown) => void = () => {};
    const bridge = { invoke: () => new Promise((resolve) => (answerNow = resolve)) } as unknown as QuorathBridge;
    const updates = new UpdateChecker(bridge);
    const atStart = updates.check(false);
    expect(updates.visible).toBe(false);
    await updates.check(true);
    expect(updates.state).toEqual({ kind: "checking", asked: true });
    expect(updates.visible).toBe(true);
    answerNow(answer);
    await atStart;
    expect(updates.state.kind).toBe(kind);
    expect(updates.visible).toBe(true);
  });

  it.each([
    [false, false],
    [true, true],
  ])("a failed check shows its error only when the player asked for it (asked %s)", async (asked, shown) => {
    const { updates } = checker({
      check_update: () => {
        throw "Could not fetch a valid release JSON from the remote";
      },
    });
    await updates.check(asked);
    expect(updates.visible).toBe(shown);
    if (shown) expect(updates.state).toEqual({ kind: "failed", message: "Could not fetch a valid release JSON from the remote", info: null });
    else expect(updates.state).toEqual({ kind: "idle" });
  });

  it("a check at start that fails after the player asked shows the error", async () => {
    let fail: (reason: unknown) => void = () => {};
    const bridge = { invoke: () => new Promise((_, reject) => (fail = reject)) } as unknown as QuorathBridge;
    const updates = new UpdateChecker(bridge);
    const atStart = updates.check(false);
    await updates.check(true);
    fail("Couldn't resolve host name");
    await atStart;
    expect(updates.state).toEqual({ kind: "failed", message: "Couldn't resolve host name", info: null });
    expect(updates.visible).toBe(true);
  });

  it("installs the offer and shows why an installation failed", async () => {
    const { updates, calls } = checker({
      check_update: () => ({ version: "0.2.0", notes: null }),
      install_update: () => {
        throw "The signature verification failed";
      },
    });
    await updates.install();
    expect(calls).toEqual([]);
    await updates.check(true);
    await updates.install();
    expect(calls).toEqual(["check_update", "install_update"]);
    expect(updates.state).toEqual({ kind: "failed", message: "The signature verification failed", info: null });
  });
});
