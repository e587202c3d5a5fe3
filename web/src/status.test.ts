import { describe, expect, it } from "vitest";
import { asConnectionEvent } from "./events";
import { statusText } from "./status";

describe("status line", () => {
  it.each([
    ["idle", null, "not connected"],
    ["connecting", null, "connecting to mud.example:4000…"],
    ["connected", null, "connected to mud.example:4000"],
    ["disconnected", null, "disconnected from mud.example:4000"],
    ["disconnected", "Connection refused (os error 111)", "disconnected from mud.example:4000: Connection refused (os error 111)"],
    ["refused", "invalid args `port` for command `connect`", "cannot connect to mud.example:4000: invalid args `port` for command `connect`"],
    ["refused", null, "cannot connect to mud.example:4000: refused"],
  ] as const)("%s %s", (state, reason, text) => {
    expect(statusText(state, "mud.example:4000", reason)).toBe(text);
  });
});

describe("channel messages", () => {
  it.each([
    [{ kind: "connecting" }, true],
    [{ kind: "events", events: [] }, true],
    [{ kind: "disconnected", reason: null }, true],
    [{ kind: "events" }, false],
    [{ kind: "other" }, false],
    ["connecting", false],
    [null, false],
  ])("%j accepted: %s", (message, accepted) => {
    expect(asConnectionEvent(message) !== null).toBe(accepted);
  });
});
