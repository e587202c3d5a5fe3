// A file imported as its text (Vite's "?raw"), for tests that read committed fixtures.
declare module "*?raw" {
  const text: string;
  export default text;
}
