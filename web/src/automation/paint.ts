// Recolouring parts of a line's styled runs, for trigger highlights.

export interface Colours {
  fg?: number;
  bg?: number;
}

export interface Run<S extends Colours> {
  text: string;
  style?: S;
}

export interface Paint {
  start: number;
  end: number;
  fg: number | null;
  bg: number | null;
}

/** The runs with each paint applied over its range, later paints over earlier ones; other runs are untouched. */
export function paintRuns<S extends Colours, R extends Run<S>>(runs: readonly R[], paints: readonly Paint[]): R[] {
  if (paints.length === 0) return runs as R[];
  // Every place a paint starts or ends splits a run there.
  const cuts = new Set<number>();
  for (const p of paints) cuts.add(p.start).add(p.end);
  const out: R[] = [];
  let at = 0;
  for (const run of runs) {
    const end = at + run.text.length;
    const inner = [...cuts].filter((c) => c > at && c < end).sort((a, b) => a - b);
    let from = at;
    for (const cut of [...inner, end]) {
      if (cut > from) out.push(colour({ ...run, text: run.text.slice(from - at, cut - at) }, from, paints));
      from = cut;
    }
    at = end;
  }
  return out;
}

function colour<S extends Colours, R extends Run<S>>(piece: R, start: number, paints: readonly Paint[]): R {
  let style: S | undefined = piece.style;
  for (const p of paints) {
    if (start < p.start || start >= p.end) continue;
    style = { ...(style ?? ({} as S)) };
    if (p.fg !== null) style.fg = p.fg;
    if (p.bg !== null) style.bg = p.bg;
  }
  return style === piece.style ? piece : { ...piece, style };
}
