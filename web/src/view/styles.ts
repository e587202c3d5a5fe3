// Text styles interned to small numbers, so that a line record holds numbers, not objects.

import type { TextStyle } from "../events";

export class StyleTable {
  private readonly ids = new Map<string, number>();
  private readonly styles: TextStyle[] = [];
  // Styles read from the session's messages are shared, frozen objects: most lookups end here.
  private readonly known = new WeakMap<TextStyle, number>();

  constructor() {
    this.intern({});
  }

  intern(style: TextStyle): number {
    const known = this.known.get(style);
    if (known !== undefined) return known;
    const key = `${style.fg ?? ""}/${style.bg ?? ""}/${style.bold ? 1 : 0}${style.italic ? 1 : 0}${style.underline ? 1 : 0}${style.strike ? 1 : 0}`;
    let id = this.ids.get(key);
    if (id === undefined) {
      id = this.styles.length;
      this.styles.push(Object.freeze({ ...style }));
      this.ids.set(key, id);
    }
    if (Object.isFrozen(style)) this.known.set(style, id);
    return id;
  }

  get(id: number): TextStyle {
    return this.styles[id] ?? this.styles[0];
  }
}

export const PLAIN_STYLE = 0;
