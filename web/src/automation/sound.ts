// Sounds chosen by the player, read through the native side and played with Web Audio.

import { errorText, type QuorathBridge } from "../bridge";

const CACHE_LIMIT = 32;

export class SoundPlayer {
  private context: AudioContext | null = null;
  private readonly buffers = new Map<string, Promise<AudioBuffer>>();

  constructor(
    private readonly bridge: QuorathBridge,
    private readonly onProblem: (text: string) => void,
  ) {}

  /** Asks the player for a sound file; null when the dialog is cancelled. */
  async pick(): Promise<string | null> {
    const path = await this.bridge.invoke("pick_sound");
    return typeof path === "string" ? path : null;
  }

  play(path: string): void {
    this.buffer(path).then(
      (buffer) => {
        const context = this.audio();
        const source = context.createBufferSource();
        source.buffer = buffer;
        source.connect(context.destination);
        source.start();
      },
      (error: unknown) => {
        this.buffers.delete(path);
        this.onProblem(`the sound ${path} could not be played: ${errorText(error)}`);
      },
    );
  }

  private audio(): AudioContext {
    this.context ??= new AudioContext();
    if (this.context.state === "suspended") void this.context.resume();
    return this.context;
  }

  private buffer(path: string): Promise<AudioBuffer> {
    let buffer = this.buffers.get(path);
    if (!buffer) {
      buffer = this.bridge.invokeBytes("read_sound", { path }).then((bytes) => {
        // decodeAudioData takes its own copy of exactly the file's bytes.
        const copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;
        return this.audio().decodeAudioData(copy);
      });
      if (this.buffers.size >= CACHE_LIMIT) this.buffers.delete(this.buffers.keys().next().value as string);
      this.buffers.set(path, buffer);
    }
    return buffer;
  }
}
