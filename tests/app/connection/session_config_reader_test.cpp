// The settings the page sends with connect and reconfigure, in both forms, and every refusal.
#include "app/connection/session_config_reader.hpp"

#include <gtest/gtest.h>

namespace quorath {
namespace {

// Starts from the defaults and applies one change, so each expected row states only where it
// differs from a default SessionConfig.
SessionConfig with(auto change) {
  SessionConfig config;
  change(config);
  return config;
}

TEST(SessionConfigReader, AcceptedForms) {
  struct Case {
    const char* json;
    SessionConfig expected;
  };
  // Both the object form and the positional array form are accepted. Unknown keys such as extra
  // are skipped, and keys or trailing elements left out keep their defaults, so {} and [] both
  // give SessionConfig{}.
  const std::vector<Case> cases = {
      {"{}", SessionConfig{}},
      {"[]", SessionConfig{}},
      {R"(["utf8"])", with([](SessionConfig& c) { c.charset = Charset::Utf8; })},
      {R"({"charset":{"auto":null}})", with([](SessionConfig& c) { c.charset = Charset::Auto; })},
      {R"({"passwordPrompt":null})", with([](SessionConfig& c) { c.password_prompt.reset(); })},
      {R"({"passwordPrompt":"login:","extra":[1,2],"localEcho":false})", with([](SessionConfig& c) {
         c.password_prompt = "login:";
         c.local_echo = false;
       })},
      {R"({"allowMccp":false,"allowGmcp":false,"commInMain":false,"charset":"cp1252"})",
       with([](SessionConfig& c) {
         c.allow_mccp = false;
         c.allow_gmcp = false;
         c.comm_in_main = false;
       })},
      {R"(["auto",false,false,"x",false,false])", with([](SessionConfig& c) {
         c.charset = Charset::Auto;
         c.allow_mccp = false;
         c.allow_gmcp = false;
         c.password_prompt = "x";
         c.local_echo = false;
         c.comm_in_main = false;
       })},
      // A pattern that does not compile is still a text here; the session ignores it.
      {R"({"passwordPrompt":"(unclosed"})", with([](SessionConfig& c) { c.password_prompt = "(unclosed"; })},
      // The page's object keeps one value per key: the last one given.
      {R"({"localEcho":true,"localEcho":false})", with([](SessionConfig& c) { c.local_echo = false; })},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.json);
    auto parsed = parse_session_config(JsonValue::parse(row.json));
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(*parsed, row.expected);
  }
  // The default prompt is not empty: it holds 28 characters, which is what the null row above has
  // to clear.
  EXPECT_EQ(SessionConfig{}.password_prompt->size(), 28u);
}

TEST(SessionConfigReader, Refusals) {
  struct Case {
    const char* json;
    const char* error;
  };
  // A charset is either a name or a map with exactly one key whose value is null. Names are
  // matched case-sensitively, so UTF8 is refused.
  const std::vector<Case> cases = {
      {"null", "invalid type: null, expected struct SessionConfig"},
      {R"("utf8")", R"(invalid type: string "utf8", expected struct SessionConfig)"},
      {"7", "invalid type: integer `7`, expected struct SessionConfig"},
      {R"({"allowMccp":"yes"})", R"(invalid type: string "yes", expected a boolean)"},
      {R"({"allowGmcp":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"localEcho":null})", "invalid type: null, expected a boolean"},
      {R"({"commInMain":[]})", "invalid type: sequence, expected a boolean"},
      {R"({"passwordPrompt":false})", "invalid type: boolean `false`, expected a string"},
      {R"({"charset":"UTF8"})", "unknown variant `UTF8`, expected one of `cp1252`, `utf8`, `auto`"},
      {R"({"charset":{"latin1":null}})",
       "unknown variant `latin1`, expected one of `cp1252`, `utf8`, `auto`"},
      {R"({"charset":{}})", "invalid value: map, expected map with a single key"},
      {R"({"charset":{"utf8":null,"auto":null}})", "invalid value: map, expected map with a single key"},
      {R"({"charset":5})", "invalid type: integer `5`, expected string or map"},
      {R"({"charset":{"auto":5}})", "invalid type: integer `5`, expected unit variant"},
      {R"({"charset":null})", "invalid type: null, expected string or map"},
      {R"(["utf8",true,true,null,true,true,true])", "invalid length 7, expected fewer elements in array"},
      {R"(["utf8","no"])", R"(invalid type: string "no", expected a boolean)"},
      {R"([1])", "invalid type: integer `1`, expected string or map"},
      // Members are read in key order, so the first bad key in that order is reported.
      {R"({"localEcho":1,"allowGmcp":2})", "invalid type: integer `2`, expected a boolean"},
  };
  // Each refusal must fail and match the reader's message word for word, so changing a message
  // text means updating its row.
  for (const Case& row : cases) {
    SCOPED_TRACE(row.json);
    auto parsed = parse_session_config(JsonValue::parse(row.json));
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), row.error);
  }
}

// Lookup is exact: a differently cased name or an empty name yields no charset.
TEST(SessionConfigReader, CharsetNames) {
  EXPECT_EQ(charset_from_name("cp1252"), Charset::Cp1252);
  EXPECT_EQ(charset_from_name("utf8"), Charset::Utf8);
  EXPECT_EQ(charset_from_name("auto"), Charset::Auto);
  EXPECT_FALSE(charset_from_name("Auto"));
  EXPECT_FALSE(charset_from_name(""));
}

} // namespace
} // namespace quorath
