// Which picture shows an affect: the icon whose name matches the affect's, letter case, accents,
// blanks and underscores aside ("Detect Invisibility" and "detect_invisibility" both match).

import { ICON_URLS } from "virtual:icons";

export function iconKey(name: string): string {
  return name
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .trim()
    .toLowerCase()
    .replace(/['’]/g, "")
    .replace(/[\s_]+/g, "-");
}

export function iconFor(name: string, icons: Readonly<Record<string, string>> = ICON_URLS): string | null {
  const key = iconKey(name);
  return Object.hasOwn(icons, key) ? icons[key] : null;
}

export function iconNames(): string[] {
  return Object.keys(ICON_URLS);
}
