// The triggers and aliases at work: rebuilt when they or the world change, applied to each line.

import type { SettingsStore } from "../settings/store";
import type { GameLine } from "../view/styled_line";
import { AliasExpander } from "./aliases";
import type { AutomationStore } from "./store";
import { TriggerMatcher } from "./triggers";
import { warmMatcher } from "./warm";

export interface AutomationEffects {
  send(commands: readonly string[]): void;
  playSound(path: string): void;
  beep(): void;
}

/** Game lines arriving between two turns of warming that make it stop, as a flood has begun. */
const FLOOD_LINES = 100;

/** Runs work later, when the page has nothing else to do; null leaves new triggers cold. */
export type IdleRunner = ((run: () => void) => void) | null;

export class Automation {
  private world: string | null = null;
  private expander: AliasExpander | null = null;
  private matcher: TriggerMatcher | null = null;
  /** Game lines matched so far: warming gives way to a flood, which warms the matcher itself. */
  private lines = 0;

  constructor(
    private readonly store: AutomationStore,
    private readonly settings: SettingsStore,
    private readonly effects: AutomationEffects,
    private readonly idle: IdleRunner = null,
  ) {
    store.subscribe(() => this.rebuild());
  }

  /** The world whose triggers and aliases apply (with those of every world). */
  setWorld(world: string | null): void {
    if (world === this.world && this.matcher !== null) return;
    this.world = world;
    this.rebuild();
  }

  /** A typed line as the commands to send: split at the separator, aliases expanded. */
  expand(line: string): string[] {
    this.expander ??= new AliasExpander(this.store.document.aliases, this.world, new Set(this.store.document.disabledGroups));
    return this.expander.expandLine(line, this.settings.settings.input.separator);
  }

  /**
   * Matches one completed line, gags or recolours it, and carries out its sends, sounds and beeps;
   * says whether any trigger fired.
   */
  line(line: GameLine): boolean {
    this.lines += 1;
    const matcher = this.triggers();
    const effects = matcher.effectsOf(line.text, this.settings.settings.input.separator);
    if (effects === null) return false;
    if (effects.gag) line.gagged = true;
    // Taken in as the line's record is made: its runs are not rebuilt.
    else if (effects.paints.length > 0) line.paints = effects.paints;
    if (effects.commands.length > 0) this.effects.send(effects.commands);
    if (effects.sounds.length > 0) for (const sound of new Set(effects.sounds)) this.effects.playSound(sound);
    if (effects.beep) this.effects.beep();
    return true;
  }

  private triggers(): TriggerMatcher {
    return (this.matcher ??= new TriggerMatcher(this.store.document.triggers, this.world, new Set(this.store.document.disabledGroups)));
  }

  private rebuild(): void {
    this.expander = null;
    this.matcher = null;
    const idle = this.idle;
    if (idle === null) return;
    // Built and warmed before the next flood, unless a line needs it first.
    idle(() => {
      if (this.matcher !== null) return;
      const matcher = this.triggers();
      if (matcher.size === 0) return;
      let lines = this.lines;
      const wanted = () => {
        const arrived = this.lines - lines;
        lines = this.lines;
        return this.matcher === matcher && arrived < FLOOD_LINES;
      };
      warmMatcher(
        matcher,
        () => this.settings.settings.input.separator,
        wanted,
        idle,
        () => performance.now(),
      );
    });
  }
}
