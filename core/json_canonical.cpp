#include "core/json_canonical.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/json_writer.hpp"
#include "core/json_tokens.hpp"

namespace quorath {

namespace {

constexpr int max_depth = 128;
// Objects with up to this many members are sorted in place by insertion, larger ones by merging.
constexpr std::size_t insertion_sort_limit = 16;

} // namespace

class CanonicalWriter {
 public:
  CanonicalWriter(std::string_view text, std::string& out, CanonicalJsonWriter& storage)
      : m_text(text),
        m_out(out),
        m_scratch(storage.m_scratch),
        m_keys(storage.m_keys),
        m_written(storage.m_written),
        m_members(storage.m_members) {
    m_keys.clear();
    m_members.clear();
  }

  bool write_document() {
    skip_json_space(m_text, m_pos);
    if (!write_value(0)) return false;
    skip_json_space(m_text, m_pos);
    return m_pos == m_text.size();
  }

 private:
  using Member = CanonicalJsonWriter::Member;

  bool at_end() const { return m_pos >= m_text.size(); }
  char peek() const { return m_text[m_pos]; }

  // A text read without escapes holds nothing that the writer escapes, so it is copied as it
  // was sent; only one that had escapes is written again.
  void append_text(std::string_view text) {
    if (text.data() == m_scratch.data()) {
      append_json_string_of_utf8(m_out, text);
      return;
    }
    m_out += '"';
    m_out += text;
    m_out += '"';
  }

  bool write_literal(std::string_view word) {
    if (m_text.substr(m_pos, word.size()) != word) return false;
    m_pos += word.size();
    m_out += word;
    return true;
  }

  bool write_value(int depth) {
    if (at_end()) return false;
    switch (peek()) {
      case '{':
        return write_object(depth + 1);
      case '[':
        return write_array(depth + 1);
      case '"': {
        const auto text = read_json_text(m_text, m_pos, m_scratch);
        if (!text) return false;
        append_text(*text);
        return true;
      }
      case 't':
        return write_literal("true");
      case 'f':
        return write_literal("false");
      case 'n':
        return write_literal("null");
      default: {
        // A whole number that the quick reader takes is already in its shortest decimal form.
        const std::size_t start = m_pos;
        if (!read_json_whole_number(m_text, m_pos)) return false;
        m_out += m_text.substr(start, m_pos - start);
        return true;
      }
    }
  }

  bool write_array(int depth) {
    if (depth > max_depth) return false;
    ++m_pos;
    m_out += '[';
    skip_json_space(m_text, m_pos);
    if (!at_end() && peek() == ']') {
      ++m_pos;
      m_out += ']';
      return true;
    }
    while (true) {
      skip_json_space(m_text, m_pos);
      if (!write_value(depth)) return false;
      skip_json_space(m_text, m_pos);
      if (at_end()) return false;
      if (peek() == ']') {
        ++m_pos;
        m_out += ']';
        return true;
      }
      if (peek() != ',') return false;
      ++m_pos;
      m_out += ',';
    }
  }

  std::string_view key_of(const Member& member) const {
    return member.key_stored ? std::string_view(m_keys).substr(member.key_offset, member.key_size)
                             : m_text.substr(member.key_offset, member.key_size);
  }

  bool write_object(int depth) {
    if (depth > max_depth) return false;
    ++m_pos;
    m_out += '{';
    const std::size_t first = m_members.size();
    const std::size_t body = m_out.size();
    skip_json_space(m_text, m_pos);
    bool closed = !at_end() && peek() == '}';
    if (closed) ++m_pos;
    while (!closed) {
      skip_json_space(m_text, m_pos);
      if (at_end() || peek() != '"') return false;
      if (m_members.size() > first) m_out += ',';
      Member member{};
      member.begin = m_out.size();
      const std::size_t quote = m_pos;
      const auto key = read_json_text(m_text, m_pos, m_scratch);
      if (!key) return false;
      member.key_size = key->size();
      member.key_stored = key->data() == m_scratch.data();
      if (member.key_stored) {
        member.key_offset = m_keys.size();
        m_keys += *key;
      } else {
        member.key_offset = quote + 1;
      }
      append_text(*key);
      skip_json_space(m_text, m_pos);
      if (at_end() || peek() != ':') return false;
      ++m_pos;
      m_out += ':';
      skip_json_space(m_text, m_pos);
      if (!write_value(depth)) return false;
      member.end = m_out.size();
      m_members.push_back(member);
      skip_json_space(m_text, m_pos);
      if (at_end()) return false;
      if (peek() == '}') {
        ++m_pos;
        closed = true;
      } else if (peek() != ',') {
        return false;
      } else {
        ++m_pos;
      }
    }
    sort_members(first, body);
    m_members.resize(first);
    m_out += '}';
    return true;
  }

  // Members were written in the order received; most servers send them sorted already, and
  // only otherwise are they written again, sorted, with each repeated key's last value.
  void sort_members(std::size_t first, std::size_t body) {
    const auto begin = m_members.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = m_members.end();
    const bool in_order = std::adjacent_find(begin, end, [this](const Member& a, const Member& b) {
                            return key_of(a) >= key_of(b);
                          }) == end;
    if (in_order) return;
    const auto less = [this](const Member& a, const Member& b) { return key_of(a) < key_of(b); };
    if (static_cast<std::size_t>(end - begin) <= insertion_sort_limit) {
      for (auto it = std::next(begin); it != end; ++it) {
        const Member moving = *it;
        auto hole = it;
        for (; hole != begin && less(moving, *std::prev(hole)); --hole) *hole = *std::prev(hole);
        *hole = moving;
      }
    } else {
      std::stable_sort(begin, end, less);
    }
    m_written.assign(m_out, body);
    m_out.resize(body);
    bool any = false;
    for (auto it = begin; it != end; ++it) {
      if (std::next(it) != end && key_of(*std::next(it)) == key_of(*it)) continue;
      if (any) m_out += ',';
      any = true;
      m_out.append(m_written, it->begin - body, it->end - it->begin);
    }
  }

  std::string_view m_text;
  std::string& m_out;
  std::size_t m_pos = 0;
  std::string& m_scratch;
  std::string& m_keys;
  std::string& m_written;
  std::vector<Member>& m_members;
};

bool CanonicalJsonWriter::append(std::string& out, std::string_view text) {
  const std::size_t size = out.size();
  if (CanonicalWriter(text, out, *this).write_document()) return true;
  out.resize(size);
  return false;
}

bool append_canonical_json(std::string& out, std::string_view text) {
  CanonicalJsonWriter writer;
  return writer.append(out, text);
}

} // namespace quorath
