import { describe, expect, it } from "vitest";
import { asConnectionEvent } from "./events";
import { StatusLine, plainError, statusText, type StatusShown } from "./status";

describe("status line", () => {
  it.each([
    ["idle", null, true, "not connected"],
    ["connecting", null, true, "connecting to mud.example:4000…"],
    ["connected", null, true, "connected to mud.example:4000"],
    ["disconnected", null, true, "disconnected from mud.example:4000"],
    ["disconnected", "Connection reset by peer (os error 104)", true, "disconnected from mud.example:4000: connection reset by peer"],
    ["disconnected", "Connection refused (os error 111)", false, "could not connect to mud.example:4000: connection refused"],
    ["disconnected", null, false, "could not connect to mud.example:4000: the connection closed"],
    ["refused", "invalid args `port` for command `connect`", false, "could not connect to mud.example:4000: invalid args `port` for command `connect`"],
    ["refused", null, false, "could not connect to mud.example:4000: refused"],
  ] as const)("%s %s", (state, reason, reached, text) => {
    expect(statusText(state, "mud.example:4000", reason, reached)).toBe(text);
  });

  it.each([
    ["Operation not supported", "operation not supported"],
    ["Connection refused (os error 111)", "connection refused"],
    ["DNS lookup failed", "DNS lookup failed"],
    ["", "unknown error"],
  ])("%j in plain words", (raw, plain) => {
    expect(plainError(raw)).toBe(plain);
  });

  it("keeps a problem until a success answers it", () => {
    const painted: StatusShown[] = [];
    const line = new StatusLine((shown) => painted.push(shown));
    line.connection("connected to a:1", false, true);
    line.message("could not open the link: operation not supported", true, "link");
    line.connection("connected to a:1", false);
    expect(line.shown.text).toBe("could not open the link: operation not supported");
    line.clear("chat");
    expect(line.shown.problem).toBe(true);
    line.clear("link");
    expect(line.shown).toEqual({ text: "connected to a:1", problem: false });
    line.message("a port is a number from 1 to 65535", true, "world");
    line.message("password stored for Quorath", false);
    expect(line.shown).toEqual({ text: "password stored for Quorath", problem: false });
    line.message("could not connect", true);
    line.connection("connected to a:1", false, true);
    expect(line.shown.problem).toBe(false);
    expect(painted.at(-1)).toEqual({ text: "connected to a:1", problem: false });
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
