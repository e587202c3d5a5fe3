#include "core/json_canonical.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "base/json_writer.hpp"
#include "core/json_tokens.hpp"

namespace quorath {

namespace {

constexpr int max_depth = 128;
// Objects with up to this many members are sorted in place by insertion, larger ones by merging.
constexpr std::size_t insertion_sort_limit = 16;

} // namespace

// The compact form is never longer than the text it comes from (white space goes, escapes are
// written no longer than they were sent, a repeated key's earlier values go), so it is written
// straight into room the size of the text, token by token as each is read: a text already in
// compact sorted form, as most servers send it, is read and copied in one pass.
class CanonicalWriter {
 public:
  CanonicalWriter(std::string_view text, char* out, CanonicalJsonWriter& storage)
      : m_text(text),
        m_base(out),
        m_out(out),
        m_scratch(storage.m_scratch),
        m_keys(storage.m_keys),
        m_written(storage.m_written),
        m_members(storage.m_members) {
    m_keys.clear();
    // Decoded keys are never longer than the text, so the keys stored here never move.
    m_keys.reserve(text.size());
    m_members.clear();
  }

  // The end of what was written, or null when the text is left to the full reader.
  char* write_document() {
    skip_json_space(m_text, m_pos);
    if (!write_value(0)) return nullptr;
    skip_json_space(m_text, m_pos);
    return m_pos == m_text.size() ? m_out : nullptr;
  }

 private:
  using Member = CanonicalJsonWriter::Member;

  // Byte-wise, as the keys of a JsonValue object are ordered. Keys are short and differ early,
  // so a plain loop beats a call to memcmp.
  static bool key_less(const Member& a, const Member& b) {
    const std::size_t common = std::min(a.key_size, b.key_size);
    for (std::size_t i = 0; i < common; ++i) {
      if (a.key[i] != b.key[i])
        return static_cast<unsigned char>(a.key[i]) < static_cast<unsigned char>(b.key[i]);
    }
    return a.key_size < b.key_size;
  }

  static bool same_key(const Member& a, const Member& b) {
    return a.key_size == b.key_size && std::memcmp(a.key, b.key, a.key_size) == 0;
  }

  bool at_end() const { return m_pos >= m_text.size(); }
  char peek() const { return m_text[m_pos]; }

  // Copies the input from `start` to the read position. Short pieces (numbers, literals) go as
  // one word when eight bytes are left to read: the output, never ahead of the input, has room.
  void copy_from(std::size_t start) {
    const std::size_t size = m_pos - start;
    if (size <= 8 && start + 8 <= m_text.size()) {
      std::uint64_t word;
      std::memcpy(&word, m_text.data() + start, sizeof word);
      std::memcpy(m_out, &word, sizeof word);
    } else {
      std::memcpy(m_out, m_text.data() + start, size);
    }
    m_out += size;
  }

  // Writes the text at the read position and gives it decoded. One without escapes holds
  // nothing that the writer escapes, so it is copied as it was sent, eight bytes at a time while
  // eight are left to read (the output, never ahead of the input, has room for them); only one
  // with escapes, or cut short, goes through the token reader and is written again.
  std::optional<std::string_view> write_text() {
    const std::size_t quote = m_pos;
    char* const out = m_out;
    for (std::size_t pos = quote + 1; pos + 8 <= m_text.size(); pos += 8) {
      std::uint64_t word;
      std::memcpy(&word, m_text.data() + pos, sizeof word);
      std::memcpy(out + (pos - quote), &word, sizeof word);
      const std::uint64_t special = json_special_bytes(word);
      if (special == 0) continue;
      const std::size_t end = pos + static_cast<std::size_t>(std::countr_zero(special)) / 8;
      if (m_text[end] != '"') break;
      *out = '"';
      m_pos = end + 1;
      m_out = out + (m_pos - quote);
      return m_text.substr(quote + 1, end - quote - 1);
    }
    const auto text = read_json_text(m_text, m_pos, m_scratch);
    if (!text) return std::nullopt;
    if (text->data() == m_scratch.data()) {
      m_out = write_json_string_of_utf8(out, *text);
    } else {
      m_out = out;
      copy_from(quote);
    }
    return text;
  }

  bool write_literal(std::string_view word) {
    if (m_text.substr(m_pos, word.size()) != word) return false;
    m_pos += word.size();
    copy_from(m_pos - word.size());
    return true;
  }

  bool write_value(int depth) {
    if (at_end()) return false;
    switch (peek()) {
      case '{':
        return write_object(depth + 1);
      case '[':
        return write_array(depth + 1);
      case '"':
        return write_text().has_value();
      case 't':
        return write_literal("true");
      case 'f':
        return write_literal("false");
      case 'n':
        return write_literal("null");
      default: {
        // A whole number that the quick reader takes is already in its shortest decimal form.
        const std::size_t start = m_pos;
        const auto end = json_whole_number_end(m_text, m_pos);
        if (!end) return false;
        const std::size_t digits = *end - start - (peek() == '-' ? 1 : 0);
        if (digits > json_digits_in_range && !read_json_whole_number(m_text, m_pos)) return false;
        m_pos = *end;
        copy_from(start);
        return true;
      }
    }
  }

  bool write_array(int depth) {
    if (depth > max_depth) return false;
    ++m_pos;
    *m_out++ = '[';
    skip_json_space(m_text, m_pos);
    if (!at_end() && peek() == ']') {
      ++m_pos;
      *m_out++ = ']';
      return true;
    }
    while (true) {
      skip_json_space(m_text, m_pos);
      if (!write_value(depth)) return false;
      skip_json_space(m_text, m_pos);
      if (at_end()) return false;
      if (peek() == ']') {
        ++m_pos;
        *m_out++ = ']';
        return true;
      }
      if (peek() != ',') return false;
      ++m_pos;
      *m_out++ = ',';
    }
  }

  bool write_object(int depth) {
    if (depth > max_depth) return false;
    ++m_pos;
    *m_out++ = '{';
    const std::size_t first = m_members.size();
    const std::size_t body = offset();
    skip_json_space(m_text, m_pos);
    if (!at_end() && peek() == '}') {
      ++m_pos;
      *m_out++ = '}';
      return true;
    }
    bool in_order = true;
    while (true) {
      skip_json_space(m_text, m_pos);
      if (at_end() || peek() != '"') return false;
      Member member{};
      member.begin = offset();
      const auto key = write_text();
      if (!key) return false;
      member.key_size = key->size();
      if (key->data() == m_scratch.data()) {
        member.key = m_keys.data() + m_keys.size();
        m_keys += *key;
      } else {
        member.key = key->data();
      }
      if (m_members.size() > first && !key_less(m_members.back(), member)) in_order = false;
      skip_json_space(m_text, m_pos);
      if (at_end() || peek() != ':') return false;
      ++m_pos;
      *m_out++ = ':';
      skip_json_space(m_text, m_pos);
      if (!write_value(depth)) return false;
      member.end = offset();
      m_members.push_back(member);
      skip_json_space(m_text, m_pos);
      if (at_end()) return false;
      if (peek() == '}') break;
      if (peek() != ',') return false;
      ++m_pos;
      *m_out++ = ',';
    }
    ++m_pos;
    if (!in_order) sort_members(first, body);
    m_members.resize(first);
    *m_out++ = '}';
    return true;
  }

  // Members were written in the order received; only when that is not the byte-wise order of
  // their keys are they written again, sorted, with each repeated key's last value.
  void sort_members(std::size_t first, std::size_t body) {
    const auto begin = m_members.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = m_members.end();
    if (static_cast<std::size_t>(end - begin) <= insertion_sort_limit) {
      for (auto it = std::next(begin); it != end; ++it) {
        const Member moving = *it;
        auto hole = it;
        for (; hole != begin && key_less(moving, *std::prev(hole)); --hole) *hole = *std::prev(hole);
        *hole = moving;
      }
    } else {
      std::stable_sort(begin, end, key_less);
    }
    m_written.assign(m_base + body, m_out);
    m_out = m_base + body;
    bool any = false;
    for (auto it = begin; it != end; ++it) {
      if (std::next(it) != end && same_key(*std::next(it), *it)) continue;
      if (any) *m_out++ = ',';
      any = true;
      std::memcpy(m_out, m_written.data() + (it->begin - body), it->end - it->begin);
      m_out += it->end - it->begin;
    }
  }

  std::size_t offset() const { return static_cast<std::size_t>(m_out - m_base); }

  std::string_view m_text;
  std::size_t m_pos = 0;
  char* m_base;
  char* m_out;
  std::string& m_scratch;
  std::string& m_keys;
  std::string& m_written;
  std::vector<Member>& m_members;
};

bool CanonicalJsonWriter::append(std::string& out, std::string_view text) {
  const std::size_t size = out.size();
  bool written = false;
  out.resize_and_overwrite(size + text.size(), [&](char* data, std::size_t) {
    const char* end = CanonicalWriter(text, data + size, *this).write_document();
    written = end != nullptr;
    return written ? static_cast<std::size_t>(end - data) : size;
  });
  return written;
}

bool append_canonical_json(std::string& out, std::string_view text) {
  CanonicalJsonWriter writer;
  return writer.append(out, text);
}

std::size_t canonical_value_end(std::string_view json, std::size_t pos) {
  std::size_t depth = 0;
  do {
    switch (json[pos]) {
      case '"':
        for (++pos; json[pos] != '"'; ++pos) {
          if (json[pos] == '\\') ++pos;
        }
        ++pos;
        break;
      case '{':
      case '[':
        ++depth;
        ++pos;
        break;
      case '}':
      case ']':
        --depth;
        ++pos;
        break;
      default:
        // Inside a container: a separator or a byte of a number or literal, one at a time. At the
        // top: a whole number or literal, which ends where the text or its container goes on.
        ++pos;
        if (depth == 0) {
          while (pos < json.size() && json[pos] != ',' && json[pos] != '}' && json[pos] != ']') ++pos;
        }
        break;
    }
  } while (depth > 0);
  return pos;
}

namespace {

// Goes through the members of `json`, an object, calling `visit` with each decoded key, the
// position of its opening quotation mark and its value's position and end, until `visit` gives
// true. Gives the position of the closing brace when no visit did.
template <typename Visit>
std::size_t find_canonical_member(std::string_view json, Visit visit) {
  if (json[1] == '}') return 1;
  std::string scratch;
  for (std::size_t pos = 1;;) {
    const std::size_t quote = pos;
    const auto key = read_json_text(json, pos, scratch);
    const std::size_t value = pos + 1;
    const std::size_t end = canonical_value_end(json, value);
    if (visit(*key, quote, value, end) || json[end] == '}') return end;
    pos = end + 1;
  }
}

} // namespace

std::optional<std::string_view> canonical_member(std::string_view json, std::string_view key) {
  if (json.empty() || json.front() != '{') return std::nullopt;
  std::optional<std::string_view> found;
  find_canonical_member(json, [&](std::string_view name, std::size_t, std::size_t value, std::size_t end) {
    if (name != key) return false;
    found = json.substr(value, end - value);
    return true;
  });
  return found;
}

std::optional<std::string_view> canonical_string(std::string_view value, std::string& scratch) {
  if (value.empty() || value.front() != '"') return std::nullopt;
  std::size_t pos = 0;
  return read_json_text(value, pos, scratch);
}

void set_canonical_member(std::string& json, std::string_view key, std::string_view value) {
  std::string member;
  append_json_string_of_utf8(member, key);
  member += ':';
  member += value;
  bool done = false;
  const std::size_t last = find_canonical_member(
      json, [&](std::string_view name, std::size_t quote, std::size_t at, std::size_t end) {
        if (name < key) return false;
        if (name == key) {
          json.replace(at, end - at, value);
        } else {
          json.insert(quote, member + ',');
        }
        done = true;
        return true;
      });
  if (!done) json.insert(last, last == 1 ? member : ',' + member);
}

} // namespace quorath
