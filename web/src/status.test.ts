import { describe, expect, it } from "vitest";
import { asRelayMessage, relayName } from "./comm_relay";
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

describe("comm relay", () => {
  it.each([
    [undefined, "quorath-comm:main"],
    ["main", "quorath-comm:main"],
    ["main-chat", "quorath-comm:main"],
    ["window-3", "quorath-comm:window-3"],
    ["window-3-chat", "quorath-comm:window-3"],
  ])("%s talks on %s", (label, name) => {
    expect(relayName(label)).toBe(name);
  });

  it.each([
    [{ type: "hello" }, { type: "hello" }],
    [{ type: "close", extra: 1 }, { type: "close" }],
    [{ type: "lines", lines: [{ text: "a" }] }, { type: "lines", lines: [{ text: "a" }] }],
    [{ type: "lines" }, null],
    [{ type: "other" }, null],
    [42, null],
  ])("%j reads as %j", (data, message) => {
    expect(asRelayMessage(data)).toEqual(message);
  });
});
