// World and character names as the native side accepts them for a map file: 1 to 64 ASCII
// letters, digits, "-" or "_". Accents are dropped and anything else becomes "_", so "João"
// keeps one map under "Joao".

export function mapName(name: string): string | null {
  const plain = name
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .trim()
    .replace(/[^A-Za-z0-9_-]/g, "_")
    .slice(0, 64);
  return /^[A-Za-z0-9_-]{1,64}$/.test(plain) && /[A-Za-z0-9]/.test(plain) ? plain : null;
}
