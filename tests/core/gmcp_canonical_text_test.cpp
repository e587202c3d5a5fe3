// GMCP data is written as text without a JSON tree. That text must be, byte for byte, what the
// JSON writer makes of the value the quick reader (and the full reader) builds, the packages the
// session reads must be read from it as from the tree, and the "events" messages must stay as
// they were when every gmcp event carried a tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/json_writer.hpp"
#include "core/connection_event.hpp"
#include "core/gmcp.hpp"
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

// Against the full reader, which the session falls back to: wherever the canonical writer writes,
// it writes the full reader's value as the JSON writer writes it, and it writes every text in the
// quick grammar (a text already canonical comes out as it went in).
TEST(GmcpCanonicalText, AgreesWithTheFullReader) {
  struct Case {
    std::string text;
    bool written;
  };
  const std::vector<Case> cases = {
      {R"({"a":1,"b":[true,false,null],"c":"x"})", true}, // already canonical
      {R"({"b":1,"a":2})", true},
      {R"({"a":1,"a":2})", true},                         // a repeated key keeps its last value
      {R"({"b":1,"a":2,"b":3,"a":{"c":4}})", true},       // several repeated, out of order
      {R"({"a":{"x":1,"x":{"y":2,"y":3}},"a":0})", true}, // repeated inside and outside
      {R"({"\u0061":1,"a":2})", true},                    // an escaped key repeats a plain one
      {R"({"a\u0000":1,"a":2,"":3})", true},              // a NUL in a key sorts after its prefix
      {"{\"\xC3\xA9\":1,\"\\u00e9\":2,\"e\":3}", true},   // UTF-8 and its escape are one key
      {R"({"\u00ff":1,"\u0100":2,"z":3})", true},         // keys sort by their UTF-8 bytes
      {R"(["\u00e9\u20ac\u0000\u001f\u007f\u0020","\b\f\n\r\t\"\\\/"])", true},
      {R"("\ud83d\ude00")", false}, // a surrogate pair is left to the full reader
      {R"("\ud83d")", false},       // and a lone surrogate, which it refuses
      {"1.0", false},
      {"1e2", false},
      {"1E+2", false},
      {"-0", false},
      {"-0.0", false},
      {"0", true},
      {"-1", true},
      {"10", true},
      {"123456789012345678", true},   // eighteen digits
      {"1234567890123456789", true},  // nineteen, in range
      {"18446744073709551615", true}, // the largest unsigned
      {"18446744073709551616", false},
      {"-9223372036854775808", true}, // the smallest signed
      {"-9223372036854775809", false},
      {"01", false},
      {"-", false},
      {"1.", false},
      {".5", false},
      {"[1,2.5,3]", false},
      {R"({"hp":1.5,"b":1,"a":2})", false},
      {" { \"a\" : [ 1 , 2 ] , \"b\" :\t{ } }\r\n", true},
      {"\t[]\n", true},
      {R"({"z":{"b":[{"d":1,"c":2}],"a":null},"y":[[],{}],"x":{}})", true},
      {R"("abcdefgh")", true}, // texts of and around one word, escapes at its edges
      {R"("abcdefg\"h")", true},
      {R"("abcdefgh\"")", true},
      {R"("abcdefghijklmnop\u0041")", true},
      {R"({"abcdefghijkl":"mnopqrstuvwxyz0123456789","abcdefghijk":"\u00e9t\u00e9 \u00e0 \u20ac"})", true},
      {"\"longer than one word, with \xC3\xA7 and \xE2\x82\xAC\"", true},
      {"\"abcdefghij\x01\"", false},
      {"\"a\x01\"", false},
      {"\"abc", false},
      {"\"abcdefghijkl", false},
      {R"("abcdefghijkl\)", false},
      {R"("\x")", false},
      {R"("\u00g0")", false},
      {R"({"a":1,})", false},
      {R"([1,])", false},
      {R"({"a"})", false},
      {R"({1:2})", false},
      {R"([1 2])", false},
      {R"({"a":1 "b":2})", false},
      {"{} {}", false},
      {"tru", false},
      {"nul", false},
      {"", false},
      {" ", false},
      {std::string(128, '[') + std::string(128, ']'), true},
      {std::string(129, '[') + std::string(129, ']'), false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    std::string canonical = "kept";
    const bool written = append_canonical_json(canonical, row.text);
    EXPECT_EQ(written, row.written);
    const JsonValue full = JsonValue::parse(row.text, nullptr, false);
    if (!written) {
      EXPECT_EQ(canonical, "kept");
      continue;
    }
    ASSERT_FALSE(full.is_discarded());
    EXPECT_EQ(canonical, "kept" + write_compact_json(full));
  }
}

// The members the session reads are taken from the canonical text as from the tree.
TEST(GmcpCanonicalText, MembersAreReadAsFromTheTree) {
  const std::vector<std::string> texts = {
      R"({"a":1,"b":[true,{"c":"}"}],"c":"x\"y","d":{"e":[]},"e":-5,"name":"Ana"})",
      R"({"\n":"line","\u00e9":"\u00e9t\u00e9","a\\b":null,"z":2.5})",
      R"([{"name":"Rato","type":"mob"},"odd",[1,2],{"name":5,"type":"player"},{},3])",
      R"({})",
      R"([])",
      R"("text")",
      R"(17)",
      R"(null)",
  };
  const std::vector<std::string> keys = {"a",  "b",      "c",    "d", "e",  "name",
                                         "\n", "\u00e9", "a\\b", "z", "zz", ""};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // The canonical writer's text, or the JSON writer's where the full reader must read it.
    std::string json;
    if (!append_canonical_json(json, text)) json = write_compact_json(JsonValue::parse(text));
    const JsonValue tree = JsonValue::parse(json);
    for (const std::string& key : keys) {
      SCOPED_TRACE(key);
      const auto member = canonical_member(json, key);
      const bool in_tree = tree.is_object() && tree.contains(key);
      ASSERT_EQ(member.has_value(), in_tree);
      if (!in_tree) continue;
      EXPECT_EQ(*member, write_compact_json(tree[key]));
      std::string scratch;
      const auto text_value = canonical_string(*member, scratch);
      ASSERT_EQ(text_value.has_value(), tree[key].is_string());
      if (text_value) {
        EXPECT_EQ(*text_value, tree[key].get<std::string>());
      }
    }
    std::vector<std::string> items;
    const bool array =
        for_each_canonical_item(json, [&](std::string_view item) { items.emplace_back(item); });
    ASSERT_EQ(array, tree.is_array());
    if (array) {
      std::vector<std::string> expected;
      for (const JsonValue& item : tree) expected.push_back(write_compact_json(item));
      EXPECT_EQ(items, expected);
    }
    if (!tree.is_object()) continue;
    for (const std::string& key : keys) {
      SCOPED_TRACE("set " + key);
      std::string changed = json;
      set_canonical_member(changed, key, "true");
      JsonValue expected = tree;
      expected[key] = true;
      EXPECT_EQ(changed, write_compact_json(expected));
    }
  }
}

// The packages the session reads, with data that only the full reader reads, that needs the repair,
// or that repeats or escapes the keys the session looks for: the same facts and the same event as
// the tree of the full path gives.
TEST(GmcpCanonicalText, PackagesTheSessionReadsAreReadFromTheText) {
  struct Case {
    const char* name;
    std::string message;
    std::vector<std::string> mobs;
    std::vector<std::string> players;
    std::string own;
    std::size_t comm_events;
    bool npc;
  };
  const std::vector<Case> cases = {
      {"escaped and repeated keys",
       R"(Room.Chars [{"type":"mob","n\u0061me":"Rato","name":"Gato"},{"name":"Ana","type":"player","type":"mob"}])",
       {"gato", "ana"},
       {},
       "",
       0,
       false},
      {"a fraction leaves the room to the full reader",
       R"(Room.Chars [{"type":"mob","name":"Rato","hp":1.5},{"type":"player","name":"\u00c9der"}])",
       {"rato"},
       {"\u00e9der"},
       "",
       0,
       false},
      {"a raw line feed is repaired",
       "Room.Chars [{\"type\":\"mob\",\"name\":\"Ra\nto\"}]",
       {"ra\nto"},
       {},
       "",
       0,
       false},
      {"a name with a surrogate pair",
       R"(Char.Status {"name":"J\ud83d\ude00ana","name":"Joana"})",
       {},
       {},
       "joana",
       0,
       false},
      {"channel text, npc inserted in order",
       R"(Comm.Channel.Text {"text":"Alto!","talker":"guarda","channel":"say"})",
       {},
       {},
       "",
       0,
       true},
      {"channel text, npc replaced, with a fraction",
       R"(Comm.Channel.Text {"npc":[1.5],"channel":"say","talker":"guarda","text":"x"})",
       {},
       {},
       "",
       0,
       true},
      {"channel text from a player",
       R"(Comm.Channel.Text {"channel":"say","talker":"Ana","text":"oi","zz":{"a":1,"a":2}})",
       {},
       {},
       "",
       2,
       false},
      {"channel message with escaped members",
       R"(Comm.Channel {"ch\u0061n":"ooc","msg":"a\r\nb","player":"Ana","msg":"oi"})",
       {},
       {},
       "",
       2,
       false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Session session = new_session({});
    std::vector<std::uint8_t> replies;
    session.options.receive_will(201, Consent::Agree, replies);
    std::vector<SessionEvent> events;
    handle_gmcp_message(
        session, std::span(reinterpret_cast<const std::uint8_t*>(row.message.data()), row.message.size()),
        events);
    EXPECT_EQ(session.gmcp.mob_names(), row.mobs);
    EXPECT_EQ(session.gmcp.player_names(), row.players);
    EXPECT_EQ(session.gmcp.own_name(), row.own);
    EXPECT_EQ(session.comm_events.size(), row.comm_events);
    ASSERT_EQ(events.size(), 1u);
    const auto& gmcp = std::get<GmcpEvent>(events[0]);
    const std::size_t space = row.message.find(' ');
    JsonValue expected = parse_gmcp_body(std::string_view(row.message).substr(space + 1));
    if (row.npc) expected["npc"] = true;
    EXPECT_EQ(gmcp.package, row.message.substr(0, space));
    EXPECT_EQ(gmcp.data_json, write_compact_json(expected));
  }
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
