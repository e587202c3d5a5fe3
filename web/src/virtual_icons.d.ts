declare module "virtual:icons" {
  /** Icon name (as in icons/<name>.svg) → URL of its picture. */
  export const ICON_URLS: Readonly<Record<string, string>>;
}
