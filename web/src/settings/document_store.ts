// A JSON document that the native side keeps for the page: read with its load command, saved with
// its save command a moment after each change and at once when the page goes away. Every main
// window keeps its own copy: a save merges this window's changes into what the file holds by then,
// and the other windows are told, so that each takes in what the others saved.

import { beforeClose } from "../before_close";
import { errorText, type QuorathBridge } from "../bridge";
import { mergeJson, sameJson } from "./merge";

/** The commands of a stored document, with the save command's argument key. */
export type DocumentCommands =
  { load: "load_settings"; save: "save_settings"; argument: "settings" } | { load: "load_triggers"; save: "save_triggers"; argument: "triggers" };

export type DocumentKind<T> = DocumentCommands & {
  /** The file's name, for the messages the user sees. */
  file: string;
  /** Reads a stored value (null when nothing is stored); `problem` tells the user what was kept aside. */
  read(stored: unknown): { value: T; problem: string | null };
  fallback(): T;
};

function saveDocument(bridge: QuorathBridge, kind: DocumentCommands, value: unknown): Promise<unknown> {
  // Each branch pairs the command with its own key, as its argument type asks.
  return kind.save === "save_settings" ? bridge.invoke(kind.save, { [kind.argument]: value }) : bridge.invoke(kind.save, { [kind.argument]: value });
}

const SAVE_DELAY_MS = 400;
/**
 * A minor change (a line added to the input history) waits this long for a save of its own, so
 * that typed lines do not each cost a write; any other change, a hidden page or a closing window
 * saves it sooner.
 */
export const MINOR_SAVE_DELAY_MS = 60_000;
/** Where the windows of the page tell each other that one of them saved a document. */
export const SAVED_CHANNEL = "quorath-documents";

type Listener<T> = (value: Readonly<T>) => void;

export class StoredDocument<T> {
  private current: T;
  /** What the file held when this window last read or wrote it: what its own changes are made against. */
  private base: T;
  private readonly saved: BroadcastChannel | null = null;
  private listeners = new Set<Listener<T>>();
  private timer: ReturnType<typeof setTimeout> | null = null;
  /** When the pending timer fires (Date.now() time). */
  private due = 0;
  private dirty = false;
  /** While the stored file is unreadable nothing is written over it, until the user says so. */
  private held = false;
  private loadProblem: string | null = null;
  private saveProblem: string | null = null;
  /** The save under way, if any; it never rejects. */
  private saving: Promise<void> = Promise.resolve();

  protected constructor(
    private readonly bridge: QuorathBridge,
    private readonly kind: DocumentKind<T>,
  ) {
    this.current = kind.fallback();
    this.base = kind.fallback();
    if (typeof BroadcastChannel === "function") this.saved = new BroadcastChannel(SAVED_CHANNEL);
  }

  protected async load(): Promise<void> {
    try {
      const loaded = this.kind.read(await this.bridge.invoke(this.kind.load));
      this.current = loaded.value;
      this.base = structuredClone(loaded.value);
      this.loadProblem = loaded.problem;
      // What was kept aside goes to disk at once, beside the values in use.
      if (loaded.problem !== null) this.schedule();
    } catch (error) {
      this.held = true;
      this.loadProblem =
        `${this.kind.file} could not be read (${errorText(error)}). It is left untouched and changes are ` + `not saved until you choose to start afresh.`;
    }
    const flush = () => void this.flush();
    beforeClose(() => this.flush());
    window.addEventListener("pagehide", flush);
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "hidden") flush();
      else void this.refresh();
    });
    window.addEventListener("focus", () => void this.refresh());
    this.saved?.addEventListener("message", (event: MessageEvent) => {
      if (event.data === this.kind.file) void this.refresh();
    });
  }

  protected get value(): Readonly<T> {
    return this.current;
  }

  /** Why the stored file was not taken as it was, or why the last save failed. */
  get problem(): string | null {
    return this.saveProblem ?? this.loadProblem;
  }

  /** True while an unreadable file is being kept from being overwritten. */
  get holding(): boolean {
    return this.held;
  }

  update(change: (draft: T) => void, minor = false): void {
    const draft = structuredClone<T>(this.current);
    change(draft);
    this.replace(draft, minor);
  }

  /** Replaces the whole document, as an import does. */
  replace(value: T, minor = false): void {
    this.current = value;
    this.schedule(minor ? MINOR_SAVE_DELAY_MS : SAVE_DELAY_MS);
    this.notify();
  }

  subscribe(listener: Listener<T>): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** The user's choice to write the values in use over an unreadable file. */
  async releaseHeld(): Promise<void> {
    this.held = false;
    this.loadProblem = null;
    this.dirty = true;
    await this.flush();
    this.notify();
  }

  /** Takes in what another window saved; this window's own unsaved changes stay on top. */
  refresh(): Promise<void> {
    if (this.held) return this.saving;
    this.saving = this.saving.then(async () => {
      const theirs = await this.stored();
      if (theirs === null) return;
      const merged = mergeJson(this.base, this.current, theirs) as T;
      this.base = theirs;
      if (!sameJson(merged, theirs)) this.schedule();
      if (sameJson(merged, this.current)) return;
      this.current = merged;
      this.notify();
    });
    return this.saving;
  }

  /** Saves a pending change now; settles once every save begun so far has ended. */
  async flush(): Promise<void> {
    if (this.timer !== null) {
      clearTimeout(this.timer);
      this.timer = null;
    }
    await this.saving;
    if (!this.dirty || this.held) return this.saving;
    this.dirty = false;
    this.saving = this.save();
    return this.saving;
  }

  /** What the file holds now, read as at start; null when it cannot be read. */
  private async stored(): Promise<T | null> {
    try {
      return this.kind.read(await this.bridge.invoke(this.kind.load)).value;
    } catch {
      return null;
    }
  }

  private async save(): Promise<void> {
    try {
      // Another window may have saved since this one last read the file: its changes are kept.
      const theirs = await this.stored();
      if (theirs !== null) {
        const merged = mergeJson(this.base, this.current, theirs) as T;
        if (!sameJson(merged, this.current)) {
          this.current = merged;
          this.notify();
        }
      }
      const value = this.current;
      await saveDocument(this.bridge, this.kind, value);
      this.base = structuredClone(value);
      this.saved?.postMessage(this.kind.file);
      if (this.saveProblem !== null) {
        this.saveProblem = null;
        this.notify();
      }
    } catch (error) {
      // Still dirty: the next change or flush tries again.
      this.dirty = true;
      this.saveProblem = `${this.kind.file} could not be saved: ${errorText(error)}`;
      this.notify();
    }
  }

  private schedule(delay = SAVE_DELAY_MS): void {
    this.dirty = true;
    if (this.held) return;
    const due = Date.now() + delay;
    if (this.timer !== null) {
      if (this.due <= due) return;
      clearTimeout(this.timer);
    }
    this.due = due;
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.flush();
    }, delay);
  }

  private notify(): void {
    for (const listener of this.listeners) listener(this.current);
  }
}
