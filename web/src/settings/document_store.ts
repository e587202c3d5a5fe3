// A JSON document that the native side keeps for the page: read once with its load command,
// saved with its save command a moment after each change and at once when the page goes away.

import { beforeClose } from "../before_close";
import { errorText, type QuorathBridge } from "../bridge";

export interface DocumentKind<T> {
  /** The file's name, for the messages the user sees. */
  file: string;
  load: string;
  save: string;
  /** The save command's argument key. */
  argument: string;
  /** Reads a stored value (null when nothing is stored); `problem` tells the user what was kept aside. */
  read(stored: unknown): { value: T; problem: string | null };
  fallback(): T;
}

const SAVE_DELAY_MS = 400;

type Listener<T> = (value: Readonly<T>) => void;

export class StoredDocument<T> {
  private current: T;
  private listeners = new Set<Listener<T>>();
  private timer: ReturnType<typeof setTimeout> | null = null;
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
  }

  protected async load(): Promise<void> {
    try {
      const loaded = this.kind.read(await this.bridge.invoke(this.kind.load));
      this.current = loaded.value;
      this.loadProblem = loaded.problem;
      // What was kept aside goes to disk at once, beside the values in use.
      if (loaded.problem !== null) this.schedule();
    } catch (error) {
      this.held = true;
      this.loadProblem =
        `${this.kind.file} could not be read (${errorText(error)}). It is left untouched and changes are ` +
        `not saved until you choose to start afresh.`;
    }
    const flush = () => void this.flush();
    beforeClose(() => this.flush());
    window.addEventListener("pagehide", flush);
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "hidden") flush();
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

  update(change: (draft: T) => void): void {
    const draft = structuredClone(this.current) as T;
    change(draft);
    this.replace(draft);
  }

  /** Replaces the whole document, as an import does. */
  replace(value: T): void {
    this.current = value;
    this.schedule();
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

  private async save(): Promise<void> {
    try {
      await this.bridge.invoke(this.kind.save, { [this.kind.argument]: this.current });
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

  private schedule(): void {
    this.dirty = true;
    if (this.held || this.timer !== null) return;
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.flush();
    }, SAVE_DELAY_MS);
  }

  private notify(): void {
    for (const listener of this.listeners) listener(this.current);
  }
}
