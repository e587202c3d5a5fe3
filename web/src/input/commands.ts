// What the input line does with a paste and with the keys meant for the game view.

/** The lines of a paste, without the empty one that a final line break would leave. */
export function pastedLines(text: string): string[] {
  const lines = text.split(/\r\n|\r|\n/);
  if (lines.length > 1 && lines[lines.length - 1] === "") lines.pop();
  return lines;
}

/** What the view does for a key pressed in the input line; null leaves the key to the input. */
export type ViewKey = "pageUp" | "pageDown" | "lineUp" | "lineDown" | "top" | "bottom";

export interface KeyLike {
  key: string;
  shiftKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}

/**
 * PageUp/PageDown scroll a page, with Shift one line; Ctrl+Home/Ctrl+End go to the top and the
 * bottom, and so do Home and End while the input line is empty (otherwise they move the cursor).
 */
export function viewKeyFor(event: KeyLike, inputEmpty: boolean): ViewKey | null {
  if (event.altKey || event.metaKey) return null;
  switch (event.key) {
    case "PageUp":
      return event.ctrlKey ? null : event.shiftKey ? "lineUp" : "pageUp";
    case "PageDown":
      return event.ctrlKey ? null : event.shiftKey ? "lineDown" : "pageDown";
    case "Home":
      return !event.shiftKey && (event.ctrlKey || inputEmpty) ? "top" : null;
    case "End":
      return !event.shiftKey && (event.ctrlKey || inputEmpty) ? "bottom" : null;
    default:
      return null;
  }
}
