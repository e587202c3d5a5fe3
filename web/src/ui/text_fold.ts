// Text as a search compares it: without letter case and without accents ("Número" and "numero"
// are the same), one UTF-16 unit for each of the text's own, so that a place found in the folded
// text is the same place in the text.

const folded = new Map<string, string>();

function foldChar(char: string): string {
  let result = folded.get(char);
  if (result === undefined) {
    const plain = char
      .normalize("NFD")
      .replace(/\p{M}+/gu, "")
      .toLowerCase();
    // A letter that folds to more or fewer units ("İ" lower-cases to two) stays as it is, in lower case where that keeps its length.
    const lower = char.toLowerCase();
    result = plain.length === char.length ? plain : lower.length === char.length ? lower : char;
    folded.set(char, result);
  }
  return result;
}

export function foldText(text: string): string {
  // Most game text is ASCII: it only needs lower case.
  if (!/[\u0080-\uffff]/.test(text)) return text.toLowerCase();
  let out = "";
  for (const char of text) out += foldChar(char);
  return out;
}
