/*
 * Compares and lower-cases family names. Equality folds only ASCII capitals byte by byte, while
 * the lower-cased form uses ICU's root-locale Unicode mappings, so the two can disagree on names
 * outside ASCII.
 */
#include "glyphs/family_names.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace quorath {
namespace {

char fold_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool family_names_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold_ascii(a[i]) != fold_ascii(b[i])) return false;
  }
  return true;
}

std::string lowercase_family_name(std::string_view name) {
  icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
  text.toLower(icu::Locale::getRoot());
  std::string out;
  text.toUTF8String(out);
  return out;
}

} // namespace quorath
