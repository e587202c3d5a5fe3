// Raw bytes as they cross the bridge, a call's byte payload and a raw-bytes answer alike: a JSON
// array of numbers from 0 to 255, the form every byte list of the commands takes.

export function toByteList(bytes: Uint8Array): number[] {
  return Array.from(bytes);
}

export function fromByteList(list: readonly number[]): Uint8Array {
  return Uint8Array.from(list);
}
