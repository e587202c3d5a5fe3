/*
 * Checks the pure helpers behind the settings export and the list export: which file names count
 * as stored maps, how a maps object is put into an export document's sections, and how a list
 * file's name and bytes become a compact JSON array. Each test runs a table of cases and names the
 * failing case in its message.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/dialogs/export_document.hpp"
#include "app/dialogs/list_file_contents.hpp"

namespace quorath {
namespace {

// A name counts only if it ends in lower-case ".json" with at least one character before it.
// "..json" passes because its first dot is that character, while ".json", "json" and the
// upper-case "b.JSON" do not.
TEST(ExportDocument, OnlyAnExactJsonExtensionAfterAFirstCharacterCounts) {
  struct Case {
    const char* name;
    bool is_map;
  };
  const Case cases[] = {{"a.json", true},   {"my map.json", true}, {"a.b.json", true}, {"..json", true},
                        {"b.JSON", false},  {".json", false},      {"notes", false},   {"c.txt", false},
                        {"a.json5", false}, {"a.json.tmp", false}, {"json", false},    {"..", false}};
  for (const Case& c : cases) EXPECT_EQ(has_json_extension(c.name), c.is_map) << c.name;
}

// The maps argument replaces the old sections.maps object outright rather than merging with it, so
// the "old" key is gone. Other top-level keys and sibling sections keep their values.
TEST(ExportDocument, MapsReplaceThoseOfSectionsAndEverythingElsePassesThrough) {
  auto document = add_maps(JsonValue::parse(R"({"b":1,"sections":{"maps":{"old":1},"z":[]}})"),
                           JsonValue::parse(R"({"arena/Hero":{"rooms":[]}})"));
  ASSERT_TRUE(document);
  EXPECT_EQ(*document, JsonValue::parse(R"({"b":1,"sections":{"maps":{"arena/Hero":{"rooms":[]}},"z":[]}})"));
}

// Anything that is not an object with an object-valued key spelled exactly "sections" fails with
// one fixed error text. The key match is case-sensitive, as "Sections" shows.
TEST(ExportDocument, ADocumentWithoutObjectSectionsIsRefused) {
  for (const char* text :
       {"null", "[]", "5", "{}", R"({"sections":[]})", R"({"sections":null})", R"({"Sections":{}})"}) {
    auto document = add_maps(JsonValue::parse(text), JsonValue::object());
    ASSERT_FALSE(document) << text;
    EXPECT_EQ(document.error(), "export without sections") << text;
  }
}

// The output has no spaces and bytes are decimal numbers from 0 to 255. Quotes and backslashes in
// the name are escaped. A name byte that is not valid UTF-8 is swapped for a substitute sequence,
// while the same value in the contents stays the number 233.
TEST(ListFileContents, NameAndBytesAreWrittenCompactByHand) {
  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"a.mct", {65, 66}, R"(["a.mct",[65,66]])"},
      {"t.triggers", {}, R"(["t.triggers",[]])"},
      {"", {0, 9, 10, 99, 100, 255}, R"(["",[0,9,10,99,100,255]])"},
      {"say \"hi\"\\.mca", {1}, R"(["say \"hi\"\\.mca",[1]])"},
      {"caf\xe9.mcl", {233}, "[\"caf\xef\xbf\xbd.mcl\",[233]]"},
  };
  for (const Case& c : cases) EXPECT_EQ(list_file_contents(c.name, c.bytes), c.expected) << c.name;
}

} // namespace
} // namespace quorath
