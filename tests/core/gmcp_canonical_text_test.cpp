// GMCP data that the session does not read is written as text without a JSON tree. That text
// must be, byte for byte, what the JSON writer makes of the value the quick reader builds, and
// the "events" messages must stay as they were when every gmcp event carried a tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/json_writer.hpp"
#include "core/connection_event.hpp"
#include "core/json_canonical.hpp"
#include "core/json_fast_reader.hpp"
#include "core/receive.hpp"

namespace quorath {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The canonical text must exist exactly when the quick reader reads the text, and then be the
// writer's text of that value.
void expect_as_written_from_the_tree(std::string_view text) {
  std::string canonical = "kept";
  const bool written = append_canonical_json(canonical, text);
  const std::optional<JsonValue> tree = read_json_fast(text);
  ASSERT_EQ(written, tree.has_value()) << text;
  EXPECT_EQ(canonical, written ? "kept" + write_compact_json(*tree) : "kept") << text;
}

TEST(GmcpCanonicalText, IsTheWriterTextOfTheQuickReadersValue) {
  const std::vector<std::string> cases = {
      R"({"b":1,"a":2})",
      R"({"a":1,"b":2,"a":3})",                            // a repeated key keeps its last value
      R"({"z":{"y":1,"x":[{"d":0,"c":1,"d":2}]},"a":[]})", // nested, unsorted, repeated
      R"({"A":1,"\n":2,"\u00e9":3,"z":4,"\"":5})",         // escaped keys sort by their decoded bytes
      R"({"é":1,"e":2,"\u0065":3})",
      R"( [ 1 , -2 , 0 , 18446744073709551615 , -9223372036854775808 , true , false , null ] )",
      R"("a\/b\u0041\t\u0000\u001f\"\\ é €")",
      R"({})",
      R"([])",
      R"({ })",
      R"([[[]],{},""])",
      "\"\xF0\x9F\x98\x80\"",
      // Left to the full reader:
      R"(1.5)",
      R"(1e3)",
      R"(01)",
      R"(-0)",
      R"(18446744073709551616)",
      R"("\ud83d\ude00")",
      // Malformed:
      "",
      R"({"a":1,})",
      R"([1,])",
      R"({"a" 1})",
      R"([1] x)",
      "\"raw\nline\"",
      R"("\q")",
      R"(tru)",
      R"({"a":1)",
  };
  for (const std::string& text : cases) expect_as_written_from_the_tree(text);
  expect_as_written_from_the_tree(std::string(128, '[') + std::string(128, ']'));
  expect_as_written_from_the_tree(std::string(129, '[') + std::string(129, ']'));
}

// Random JSON texts: objects with keys out of order and repeated, escapes, white space.
class JsonTextGenerator {
 public:
  explicit JsonTextGenerator(std::uint32_t seed) : m_random(seed) {}

  std::string value(int depth = 0) {
    switch (pick(depth > 4 ? 5 : 7)) {
      case 0:
        return text();
      case 1:
        return std::to_string(static_cast<long long>(pick(2000000)) - 1000000);
      case 2:
        return pick(2) ? "true" : "false";
      case 3:
        return "null";
      case 4:
        return pick(4) == 0 ? "1.25" : std::to_string(pick(100));
      case 5: {
        std::string out = "[";
        for (std::size_t i = 0, n = pick(4); i < n; ++i) out += (i ? "," : "") + space() + value(depth + 1);
        return out + space() + "]";
      }
      default: {
        std::string out = "{";
        for (std::size_t i = 0, n = pick(6); i < n; ++i)
          out += (i ? "," : "") + space() + key() + space() + ":" + space() + value(depth + 1);
        return out + "}";
      }
    }
  }

 private:
  std::size_t pick(std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(m_random);
  }
  std::string space() { return pick(5) == 0 ? " \n\t" : ""; }
  std::string key() {
    static const char* const keys[] = {R"("hp")", R"("mp")",     R"("name")", R"("Name")", R"("a\u0062")",
                                       R"("ab")", R"("\u00e9")", R"("é")",    R"("")",     R"("\n")"};
    return keys[pick(std::size(keys))];
  }
  std::string text() {
    static const char* const pieces[] = {"Rato",      "ação", R"(\")", R"(\\)",    R"(\/)",     R"(\n)",
                                         R"(\u0007)", " ",    "€",     "\x1b[31m", R"(\u00e9)", "😀"};
    std::string out = "\"";
    for (std::size_t i = 0, n = pick(5); i < n; ++i) {
      const std::string piece = pieces[pick(std::size(pieces))];
      out += piece == "\x1b[31m" ? R"(\u001b[31m)" : piece;
    }
    return out + "\"";
  }

  std::mt19937 m_random;
};

TEST(GmcpCanonicalText, GeneratedTextsComeOutAsFromTheTree) {
  JsonTextGenerator generator(20261216);
  for (int i = 0; i < 5000; ++i) expect_as_written_from_the_tree(generator.value());
}

Bytes gmcp_message(std::string_view package, std::string_view body) {
  Bytes out = {255, 250, 201};
  out.insert(out.end(), package.begin(), package.end());
  out.push_back(' ');
  for (const char c : body) {
    out.push_back(static_cast<std::uint8_t>(c));
    if (static_cast<std::uint8_t>(c) == 255) out.push_back(255);
  }
  out.insert(out.end(), {255, 240});
  return out;
}

// Every gmcp event turned back into the form with a JSON tree: the events as they were.
std::vector<RoutedEvent> with_trees(std::vector<RoutedEvent> events) {
  for (RoutedEvent& routed : events) {
    if (auto* gmcp = std::get_if<GmcpEvent>(&routed.event)) {
      gmcp->data = gmcp_data(*gmcp);
      gmcp->data_json.clear();
    }
  }
  return events;
}

// The "events" messages of a whole stream read in 4 KiB pieces, with and without the texts; gives
// the count of gmcp events that carried a text.
std::size_t expect_messages_as_with_trees(const Bytes& stream) {
  Session session = new_session(SessionConfig{});
  ReceiveBatch batch;
  std::size_t texts = 0;
  for (std::size_t pos = 0; pos < stream.size(); pos += 4096) {
    const std::size_t size = std::min<std::size_t>(4096, stream.size() - pos);
    session_receive(session, std::span(stream).subspan(pos, size), batch);
    for (const RoutedEvent& routed : batch_events(batch)) {
      const auto* gmcp = std::get_if<GmcpEvent>(&routed.event);
      texts += gmcp && !gmcp->data_json.empty();
    }
    EXPECT_EQ(write_events_message(batch_events(batch)),
              write_events_message(with_trees(batch_events(batch))))
        << pos;
  }
  return texts;
}

TEST(GmcpCanonicalText, MessagesOfAGeneratedStreamAreAsWithTrees) {
  JsonTextGenerator generator(7);
  Bytes stream = {255, 251, 201};
  const char* const packages[] = {"Char.Vitals",    "Room.Info",  "Char.Items.List",
                                  "Quorath.Combat", "Room.Chars", "Char.Status"};
  for (int i = 0; i < 3000; ++i) {
    const Bytes message = gmcp_message(packages[i % std::size(packages)], generator.value());
    stream.insert(stream.end(), message.begin(), message.end());
    const std::string_view line = "\x1b[32mline\r\n";
    stream.insert(stream.end(), line.begin(), line.end());
  }
  EXPECT_GT(expect_messages_as_with_trees(stream), 1000u);
}

TEST(GmcpCanonicalText, MessagesOfTheFuzzCorpusAreAsWithTrees) {
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QUORATH_FUZZ_CORPUS)) {
    std::ifstream file(entry.path(), std::ios::binary);
    const Bytes stream((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().filename().string());
    (void)expect_messages_as_with_trees(stream);
    ++files;
  }
  EXPECT_GT(files, 0u);
}

} // namespace
} // namespace quorath
