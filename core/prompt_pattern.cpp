#include "core/prompt_pattern.hpp"

#include <re2/re2.h>

#include <map>
#include <mutex>
#include <utility>

namespace quorath {

namespace {

// Unicode White_Space: the ASCII controls TAB to CR, NEL and the separators of class Z.
constexpr std::string_view white_space_members = R"(\t-\r\x{85}\p{Z})";

// Every session of a world uses the same pattern: it is compiled once and shared (a compiled
// RE2 is safe to match from many threads). Patterns that do not compile are remembered too.
// The cache is small; when it fills up it starts over.
std::shared_ptr<const re2::RE2> compiled_pattern(std::string_view pattern) {
  constexpr std::size_t cache_limit = 64;
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const re2::RE2>, std::less<>> cache;
  std::lock_guard lock(mutex);
  if (auto found = cache.find(pattern); found != cache.end()) return found->second;
  RE2::Options options;
  options.set_log_errors(false);
  auto regex = std::make_shared<const RE2>(widen_white_space_classes(pattern), options);
  if (!regex->ok()) regex.reset();
  if (cache.size() >= cache_limit) cache.clear();
  cache.emplace(std::string(pattern), regex);
  return regex;
}

} // namespace

std::string widen_white_space_classes(std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() + 16);
  bool in_class = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size()) {
      const char next = pattern[++i];
      if (next == 's') {
        if (in_class) {
          out += white_space_members;
        } else {
          out += '[';
          out += white_space_members;
          out += ']';
        }
      } else if (next == 'S' && !in_class) {
        out += "[^";
        out += white_space_members;
        out += ']';
      } else {
        out += c;
        out += next;
      }
      continue;
    }
    if (!in_class && c == '[') {
      in_class = true;
      out += c;
      // A ']' (after an optional '^') right at the start of a class is a literal member.
      if (i + 1 < pattern.size() && pattern[i + 1] == '^') out += pattern[++i];
      if (i + 1 < pattern.size() && pattern[i + 1] == ']') out += pattern[++i];
      continue;
    }
    if (in_class && c == '[' && i + 1 < pattern.size() && pattern[i + 1] == ':') {
      // A named class such as [:alpha:] inside brackets: copy it whole.
      const std::size_t end = pattern.find(":]", i + 2);
      if (end != std::string_view::npos) {
        out.append(pattern.substr(i, end + 2 - i));
        i = end + 1;
        continue;
      }
    }
    if (in_class && c == ']') in_class = false;
    out += c;
  }
  return out;
}

PromptPattern::PromptPattern(std::string source, std::shared_ptr<const re2::RE2> regex)
    : m_source(std::move(source)), m_regex(std::move(regex)) {}

std::optional<PromptPattern> PromptPattern::compile(std::string_view pattern) {
  auto regex = compiled_pattern(pattern);
  if (!regex) return std::nullopt;
  return PromptPattern(std::string(pattern), std::move(regex));
}

bool PromptPattern::matches_anywhere(std::string_view text) const {
  return RE2::PartialMatch(text, *m_regex);
}

} // namespace quorath
