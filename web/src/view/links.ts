// Web addresses in game text, so that they can be clicked.

export interface LinkRange {
  start: number;
  end: number;
  url: string;
}

const ADDRESS = /\bhttps?:\/\/[^\s<>"'`]+/gi;
// Punctuation that ends a sentence or closes a bracket, rather than the address.
const TRAILING = /[.,;:!?)\]}'"]+$/;

export function findLinks(text: string): LinkRange[] {
  const links: LinkRange[] = [];
  for (const match of text.matchAll(ADDRESS)) {
    let url = match[0];
    const trailing = TRAILING.exec(url);
    if (trailing) {
      // A closing parenthesis belongs to the address when it opened one itself (wiki links).
      let cut = trailing[0];
      if (cut.startsWith(")") && url.slice(0, -cut.length).includes("(")) cut = cut.slice(1);
      url = url.slice(0, url.length - cut.length);
    }
    const address = webAddress(url);
    if (address === null) continue;
    links.push({ start: match.index, end: match.index + url.length, url: address });
  }
  return links;
}

/** The address in its normal form (the scheme and host in lower case), or null when it is none. */
function webAddress(text: string): string | null {
  try {
    const url = new URL(text);
    return (url.protocol === "http:" || url.protocol === "https:") && url.hostname !== "" ? url.href : null;
  } catch {
    return null;
  }
}
