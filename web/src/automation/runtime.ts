// The triggers and aliases at work: rebuilt when they or the world change, applied to each line.

import type { SettingsStore } from "../settings/store";
import { recolour, type GameLine } from "../view/styled_line";
import { AliasExpander } from "./aliases";
import type { AutomationStore } from "./store";
import { TriggerMatcher, type LineOutcome } from "./triggers";

export interface AutomationEffects {
  send(commands: string[]): void;
  playSound(path: string): void;
  beep(): void;
}

export class Automation {
  private world: string | null = null;
  private expander: AliasExpander | null = null;
  private matcher: TriggerMatcher | null = null;

  constructor(
    private readonly store: AutomationStore,
    private readonly settings: SettingsStore,
    private readonly effects: AutomationEffects,
  ) {
    store.subscribe(() => this.rebuild());
  }

  /** The world whose triggers and aliases apply (with those of every world). */
  setWorld(world: string | null): void {
    this.world = world;
    this.rebuild();
  }

  /** A typed line as the commands to send: split at the separator, aliases expanded. */
  expand(line: string): string[] {
    this.expander ??= new AliasExpander(this.store.document.aliases, this.world, new Set(this.store.document.disabledGroups));
    return this.expander.expandLine(line, this.settings.settings.input.separator);
  }

  /** Matches one completed line, gags or recolours it, and carries out its sends, sounds and beeps. */
  line(line: GameLine): LineOutcome | null {
    this.matcher ??= new TriggerMatcher(this.store.document.triggers, this.world, new Set(this.store.document.disabledGroups));
    const outcome = this.matcher.match(line.text, this.settings.settings.input.separator);
    if (outcome === null) return null;
    if (outcome.gag) line.gagged = true;
    else recolour(line, outcome.highlights);
    if (outcome.commands.length > 0) this.effects.send(outcome.commands);
    if (outcome.sounds.length > 0) for (const sound of new Set(outcome.sounds)) this.effects.playSound(sound);
    if (outcome.beep) this.effects.beep();
    return outcome;
  }

  private rebuild(): void {
    this.expander = null;
    this.matcher = null;
  }
}
