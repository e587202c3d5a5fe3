// Reads the text of an "events" message without JSON.parse building an object for every member:
// text and break items of the main stream, written member by member in their fixed order, are
// picked out of the text directly, and equal styles come out as one shared object. Any other item
// is parsed on its own; a text that is not laid out as expected is left to JSON.parse whole.

import { isRoutedEvent, isTextStyle, type RoutedEvent, type TextStyle } from "./events";

const PREFIX = '{"kind":"events","events":[';
const MAIN_HEAD = '{"sink":"main","t":"';
const TEXT_HEAD = '{"sink":"main","t":"text","text":';
const STYLE_HEAD = ',"style":{';
const BREAK = '{"sink":"main","t":"break"}';
const BREAK_EVENT: RoutedEvent = Object.freeze({ sink: "main", t: "break" });
const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const STYLES_KEPT = 4096;

/** The index just past the JSON string that starts at `at` (its opening quote); -1 if unclosed. */
function stringEnd(text: string, at: number): number {
  for (let from = at + 1; ;) {
    const quote = text.indexOf('"', from);
    if (quote < 0) return -1;
    // The quote ends the string unless an odd number of backslashes escapes it.
    let slashes = 0;
    while (text.charCodeAt(quote - 1 - slashes) === BACKSLASH) slashes += 1;
    if (slashes % 2 === 0) return quote + 1;
    from = quote + 1;
  }
}

/** The index just past the JSON value that starts at `at`; -1 if it does not end. */
export function valueEnd(text: string, at: number): number {
  if (!/["{[\-0-9tfn]/.test(text[at] ?? "")) return -1;
  let depth = 0;
  for (let i = at; i < text.length;) {
    const c = text.charCodeAt(i);
    if (c === QUOTE) {
      i = stringEnd(text, i);
      if (i < 0) return -1;
      if (depth === 0) return i;
      continue;
    }
    if (c === 0x7b || c === 0x5b) depth += 1;
    else if (c === 0x7d || c === 0x5d) {
      depth -= 1;
      if (depth === 0) return i + 1;
      if (depth < 0) return -1;
    } else if (depth === 0 && (c === 0x2c || c === 0x5d || c === 0x7d)) return i;
    i += 1;
    if (depth === 0) {
      // A number, true, false or null: it ends before the next delimiter.
      while (i < text.length && !",]} ".includes(text[i])) i += 1;
      return i;
    }
  }
  return -1;
}

/** Where the reading of one message stands: the index of its next item, or done. */
export interface MessageCursor {
  readonly text: string;
  at: number;
  done: boolean;
  /** The index of the first backslash at or after the last text read; the text's length for none. */
  escape: number;
}

export class EventScanner {
  private readonly styles = new Map<string, TextStyle>();

  /** The events of an "events" message's text; null when the text is not laid out as expected. */
  scan(text: string): RoutedEvent[] | null {
    const cursor = this.begin(text);
    if (!cursor) return null;
    const events: RoutedEvent[] = [];
    while (!cursor.done) {
      const part = this.part(cursor, Infinity);
      if (!part) return null;
      for (const event of part) events.push(event);
    }
    return events;
  }

  /** Starts reading an "events" message a part at a time; null when it is some other text. */
  begin(text: string): MessageCursor | null {
    if (!text.startsWith(PREFIX)) return null;
    const at = PREFIX.length;
    if (text.charCodeAt(at) !== 0x5d) return { text, at, done: false, escape: -1 };
    return text.length === at + 2 && text.endsWith("]}") ? { text, at, done: true, escape: -1 } : null;
  }

  /**
   * The next events of a message, at most `most` of them, moving the cursor on; null when the
   * rest is not laid out as expected (the events read so far were right: JSON.parse gives them too).
   */
  part(cursor: MessageCursor, most: number): RoutedEvent[] | null {
    const events: RoutedEvent[] = [];
    if (cursor.done) return events;
    try {
      return this.items(cursor, most, events);
    } catch {
      return null;
    }
  }

  private items(cursor: MessageCursor, most: number, events: RoutedEvent[]): RoutedEvent[] | null {
    const text = cursor.text;
    let at = cursor.at;
    while (events.length < most) {
      let next = -1;
      const main = text.startsWith(MAIN_HEAD, at);
      if (main && text.startsWith(BREAK, at)) {
        events.push(BREAK_EVENT);
        next = at + BREAK.length;
      } else {
        if (main && text.startsWith(TEXT_HEAD, at)) next = this.textItem(cursor, at, events);
        if (next < 0) {
          next = valueEnd(text, at);
          if (next < 0) return null;
          const item: unknown = JSON.parse(text.slice(at, next));
          if (!isRoutedEvent(item)) return null;
          events.push(item);
        }
      }
      const c = text.charCodeAt(next);
      if (c === 0x2c) at = next + 1;
      else if (c === 0x5d && next + 2 === text.length && text.charCodeAt(next + 1) === 0x7d) {
        cursor.done = true;
        break;
      } else return null;
    }
    cursor.at = at;
    return events;
  }

  /** A main-stream text item at `at`: pushes it and gives the index past it, or -1. */
  private textItem(cursor: MessageCursor, at: number, events: RoutedEvent[]): number {
    const text = cursor.text;
    const open = at + TEXT_HEAD.length;
    if (text.charCodeAt(open) !== QUOTE) return -1;
    const close = stringEnd(text, open);
    if (close < 0 || !text.startsWith(STYLE_HEAD, close)) return -1;
    // Escapes are rare: the next backslash is looked for once, not again in every text.
    if (cursor.escape < open) {
      const found = text.indexOf("\\", open);
      cursor.escape = found < 0 ? text.length : found;
    }
    const value: unknown = cursor.escape < close ? JSON.parse(text.slice(open, close)) : text.slice(open + 1, close - 1);
    if (typeof value !== "string") return -1;
    const styleOpen = close + STYLE_HEAD.length - 1;
    const styleClose = text.indexOf("}", styleOpen);
    if (styleClose < 0 || text.charCodeAt(styleClose + 1) !== 0x7d) return -1;
    const key = text.slice(styleOpen, styleClose + 1);
    let style = this.styles.get(key);
    if (style === undefined) {
      const parsed: unknown = JSON.parse(key);
      if (!isTextStyle(parsed)) return -1;
      style = Object.freeze(parsed);
      if (this.styles.size >= STYLES_KEPT) this.styles.clear();
      this.styles.set(key, style);
    }
    events.push({ sink: "main", t: "text", text: value, style });
    return styleClose + 2;
  }
}
