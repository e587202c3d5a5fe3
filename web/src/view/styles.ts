// Text styles interned to small numbers, so that a line record holds numbers, not objects.

import type { TextStyle } from "../events";

export class StyleTable {
  private readonly ids = new Map<string, number>();
  private readonly styles: TextStyle[] = [];

  constructor() {
    this.intern({});
  }

  intern(style: TextStyle): number {
    const key = `${style.fg ?? ""}/${style.bg ?? ""}/${style.bold ? 1 : 0}${style.italic ? 1 : 0}${style.underline ? 1 : 0}${style.strike ? 1 : 0}`;
    let id = this.ids.get(key);
    if (id === undefined) {
      id = this.styles.length;
      this.styles.push(Object.freeze({ ...style }));
      this.ids.set(key, id);
    }
    return id;
  }

  get(id: number): TextStyle {
    return this.styles[id] ?? this.styles[0];
  }
}

export const PLAIN_STYLE = 0;
