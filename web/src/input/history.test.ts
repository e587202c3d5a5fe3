import { describe, expect, it } from "vitest";
import { InputHistory } from "./history";

// Each step: a key and what the input line shows afterwards (null: the key changes nothing).
type Step = ["record", string] | ["up", string, string | null] | ["down", string | null];

function play(steps: Step[], limit?: number) {
  const history = new InputHistory(limit);
  for (const step of steps) {
    if (step[0] === "record") history.record(step[1]);
    else if (step[0] === "up") expect(history.up(step[1])).toBe(step[2]);
    else expect(history.down()).toBe(step[1]);
  }
}

describe("input history", () => {
  it.each<{ name: string; steps: Step[]; limit?: number }>([
    {
      name: "nothing to recall",
      steps: [
        ["up", "draft", null],
        ["down", null],
      ],
    },
    {
      name: "up walks back, down returns to the draft",
      steps: [
        ["record", "n"],
        ["record", "s"],
        ["up", "dra", "s"],
        ["up", "s", "n"],
        ["up", "n", null],
        ["down", "s"],
        ["down", "dra"],
        ["down", null],
      ],
    },
    {
      name: "empty lines and repeats are not kept",
      steps: [
        ["record", "n"],
        ["record", ""],
        ["record", "n"],
        ["up", "", "n"],
        ["up", "n", null],
      ],
    },
    {
      name: "sending resets to the newest",
      steps: [
        ["record", "a"],
        ["record", "b"],
        ["up", "", "b"],
        ["up", "b", "a"],
        ["record", "a"],
        ["up", "", "a"],
        ["up", "a", "b"],
      ],
    },
    {
      name: "the oldest entries fall off past the limit",
      steps: [
        ["record", "1"],
        ["record", "2"],
        ["record", "3"],
        ["up", "", "3"],
        ["up", "3", "2"],
        ["up", "2", null],
      ],
      limit: 2,
    },
  ])("$name", ({ steps, limit }) => play(steps, limit));
});
