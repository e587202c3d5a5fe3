// The search field over the game view (Ctrl+F): Enter finds the next older match, Shift+Enter
// the next newer one, Escape closes it. It ignores case and accents unless the player ticks
// "Exact".

import { render } from "preact";
import { useEffect, useRef, useState } from "preact/hooks";
import { countMatchingLines } from "./search";
import type { TerminalView } from "./terminal_view";

export interface SearchAnswer {
  /** The text of the line found, or null when nothing matches. */
  found: string | null;
  /** How many lines hold the query. */
  lines: number;
}

export interface SearchBarProps {
  find: (query: string, direction: "older" | "newer", exact: boolean) => SearchAnswer;
  close: () => void;
}

export function SearchBar({ find, close }: SearchBarProps) {
  const field = useRef<HTMLInputElement>(null);
  const [query, setQuery] = useState("");
  const [answer, setAnswer] = useState<SearchAnswer | null>(null);
  const [exact, setExact] = useState(false);
  useEffect(() => field.current?.focus(), []);

  const step = (direction: "older" | "newer") => {
    if (query !== "") setAnswer(find(query, direction, exact));
  };
  const summary = answer === null ? "" : answer.found === null ? "not found" : `${answer.lines} ${answer.lines === 1 ? "line" : "lines"} match`;

  return (
    <form
      class="search-bar"
      role="search"
      onSubmit={(event) => {
        event.preventDefault();
        step("older");
      }}>
      <input
        ref={field}
        type="search"
        aria-label="Search the scrollback"
        placeholder="Search"
        spellcheck={false}
        value={query}
        onInput={(event) => {
          const next = event.currentTarget.value;
          setQuery(next);
          setAnswer(next === "" ? null : find(next, "older", exact));
        }}
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.preventDefault();
            close();
          } else if (event.key === "Enter" && event.shiftKey) {
            event.preventDefault();
            step("newer");
          }
        }}
      />
      <label class="search-exact" title="Match letter case and accents exactly">
        <input
          type="checkbox"
          checked={exact}
          onChange={(event) => {
            const next = event.currentTarget.checked;
            setExact(next);
            setAnswer(query === "" ? null : find(query, "older", next));
            field.current?.focus();
          }}
        />
        Exact
      </label>
      <button type="submit" aria-label="Previous match (older)">
        ▲
      </button>
      <button type="button" aria-label="Next match (newer)" onClick={() => step("newer")}>
        ▼
      </button>
      <span class="search-summary" role="status" aria-live="polite">
        {summary}
      </span>
      {answer?.found != null && <span class="sr-only">{answer.found}</span>}
      <button type="button" aria-label="Close the search" onClick={close}>
        ×
      </button>
    </form>
  );
}

/** Shows the search field in `slot` for the terminal's scrollback; `done` runs when it closes. */
export function openSearchBar(slot: HTMLElement, terminal: TerminalView, done: () => void): void {
  const close = () => {
    render(null, slot);
    slot.hidden = true;
    terminal.endSearch();
    done();
  };
  slot.hidden = false;
  render(
    <SearchBar
      find={(query, direction, exact) => {
        const match = terminal.find(query, direction, exact);
        return {
          found: match ? (terminal.lineText(match.line) ?? "") : null,
          lines: countMatchingLines(terminal.lines, query, exact),
        };
      }}
      close={close}
    />,
    slot,
  );
}
