#include "platform/gtk/page_scripts.hpp"

#include "base/json_writer.hpp"

namespace quorath {
namespace {

// The page side of the bridge. Arguments are turned into JSON text here, because WebKit drops a
// message holding anything it cannot copy (a function, say) and its promise would never settle.
// Answers come back as JSON text: {"ok": value}, {"err": "text"} or {"bytes": "base64"}.
constexpr std::string_view bridge_body = R"JS(
  if (window.quorath) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quorath;
  if (!handler) return;

  function toBase64(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }
  function fromBase64(text) {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  function post(kind, cmd, args) {
    const message = { kind: kind, cmd: String(cmd) };
    try {
      if (args instanceof Uint8Array || args instanceof ArrayBuffer)
        message.bytes = toBase64(new Uint8Array(args));
      else
        message.args = JSON.stringify(args === undefined ? {} : args);
    } catch (error) {
      return Promise.reject(String(error && error.message ? error.message : error));
    }
    if (message.args === undefined && message.bytes === undefined) message.args = "null";
    return handler.postMessage(JSON.stringify(message)).then(function (reply) {
      const answer = JSON.parse(reply);
      if (Object.prototype.hasOwnProperty.call(answer, "err")) throw answer.err;
      return answer;
    });
  }

  // Channels: messages carry a per-channel sequence number; they are handed to the page in
  // that order, whatever order they arrive in.
  const channels = new Map();
  let nextChannel = 1;

  // `head` is [channel, sequence, length] for a message, whose JSON text is `text`, or [channel] for
  // the channel's end. A channel made with {text: true} gets the text itself, to parse later. A
  // promise that onMessage returns holds back the next delivery until it settles.
  function deliverOne(entry, id, head, text, waits) {
    if (head.length === 1) {
      entry.ended = true;
    } else {
      entry.pending.set(head[1], text);
    }
    while (entry.pending.has(entry.next)) {
      const message = entry.pending.get(entry.next);
      entry.pending.delete(entry.next);
      entry.next += 1;
      try {
        const result = entry.onMessage(entry.text ? message : JSON.parse(message));
        if (result && typeof result.then === "function") waits.push(result);
      } catch (error) { console.error(error); }
    }
    if (entry.ended && entry.pending.size === 0) {
      channels.delete(id);
      if (entry.onEnd) { try { entry.onEnd(); } catch (error) { console.error(error); } }
    }
  }

  const bridge = {
    invoke: function (cmd, args) {
      return post("invoke", cmd, args).then(function (answer) {
        return Object.prototype.hasOwnProperty.call(answer, "bytes") ? fromBase64(answer.bytes) : answer.ok;
      });
    },
    invokeBytes: function (cmd, args) {
      return post("invoke", cmd, args).then(function (answer) {
        if (Object.prototype.hasOwnProperty.call(answer, "bytes")) return fromBase64(answer.bytes);
        throw "the answer of " + cmd + " is not raw bytes";
      });
    },
    channel: function (onMessage, onEnd, options) {
      if (typeof onMessage !== "function") throw new TypeError("channel needs a message function");
      const id = nextChannel++;
      const text = !!(options && options.text);
      channels.set(id, { onMessage: onMessage, onEnd: onEnd, text: text, next: 0, pending: new Map(), ended: false });
      return "channel:" + id;
    },
    shell: function (op, args) {
      return post("shell", op, args).then(function (answer) { return answer.ok; });
    },
  };
  Object.defineProperty(bridge, "label", { value: LABEL, enumerable: true });
  Object.defineProperty(bridge, "__deliver", {
    value: function (heads, texts) {
      let at = 0;
      const waits = [];
      for (const head of heads) {
        const text = head.length === 1 ? undefined : texts.slice(at, (at += head[2]));
        const entry = channels.get(head[0]);
        if (entry) deliverOne(entry, head[0], head, text, waits);
      }
      if (waits.length > 0) return Promise.all(waits).then(function () { return null; }, function () { return null; });
      return null;
    },
  });
  Object.defineProperty(window, "quorath", { value: Object.freeze(bridge), enumerable: true });
)JS";

} // namespace

std::string page_bridge_script(std::string_view window_label) {
  std::string script = "(function () {\n  const LABEL = ";
  append_json_string(script, window_label);
  script += ";";
  script += bridge_body;
  script += "})();\n";
  return script;
}

} // namespace quorath
