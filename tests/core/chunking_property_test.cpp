/*
 * Checks that the session gives the same events, comm events and outgoing replies however a server
 * stream is split into reads. make_scenario draws a session config from the seed and has
 * StreamGenerator build a stream for its charset. chunking::feed_in_pieces runs that stream whole
 * and at several sets of cut positions, and any difference is reported with both descriptions. A
 * second test counts what the generated streams produced, so a passing property test means the
 * protocol paths were actually reached.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/charset/encode_outgoing.hpp"
#include "tests/core/chunking_check.hpp"
#include "tests/support/deflate_stream.hpp"

namespace quorath {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Telnet command bytes. IAC inside data is sent doubled, which is why each generator path that may
// emit a 0xFF data byte pushes it twice.
constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;

// Builds random but well-aimed server streams: the pieces a game sends, in random order, with
// the occasional broken escape, malformed byte and aborted subnegotiation, and stretches
// compressed with MCCP2 that end in the stream or run on to its end.
class StreamGenerator {
 public:
  StreamGenerator(std::uint32_t seed, Charset charset) : m_random(seed), m_charset(charset) {}

  // Makes `pieces` draws. Outside compression, a 1% draw starts a deflate stretch. Inside one,
  // pieces collect in `pending`; on about 30% of draws they are packed and appended, and 15% of
  // those packings end the stretch, so later pieces are plain again.
  Bytes stream(std::size_t pieces) {
    Bytes out;
    std::unique_ptr<test_support::DeflateStream> deflate;
    Bytes pending;
    for (std::size_t i = 0; i < pieces; ++i) {
      if (!deflate && chance(1)) {
        // WILL 86 announces compression and the empty 86 subnegotiation starts it. The continue
        // keeps this draw from also adding a piece.
        out.insert(out.end(), {IAC, WILL, 86, IAC, SB, 86, IAC, SE});
        deflate = std::make_unique<test_support::DeflateStream>();
        continue;
      }
      piece(deflate ? pending : out);
      if (!deflate || chance(70)) continue;
      // A start of compression inside the compressed stretch would be nested in it, which
      // depends on where reads end, so a stretch holds none.
      const bool ends = chance(15);
      const Bytes packed = ends ? deflate->finish(pending) : deflate->compress(pending);
      out.insert(out.end(), packed.begin(), packed.end());
      pending.clear();
      if (ends) deflate.reset();
    }
    // A stretch still open at the end is either finished or left unfinished at random, so some
    // streams end inside live compression.
    if (deflate) {
      const Bytes packed = chance(50) ? deflate->finish(pending) : deflate->compress(pending);
      out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
  }

 private:
  // Uniform in [0, count - 1]. count must be non-zero; callers pass 100, 12 or the size of a
  // non-empty table.
  std::size_t pick(std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(m_random);
  }
  // pick(100) gives 0 to 99, so chance(15) is true for 15 of the 100 values and chance(1) for one.
  bool chance(int percent) { return static_cast<int>(pick(100)) < percent; }

  void append(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

  // Accented Portuguese in the bytes of the stream's character set; "auto" streams use either.
  void accented(Bytes& out) {
    static const std::vector<std::string_view> words = {"ação",  "você", "coração", "pé",   "Ângela",
                                                        "órgão", "€",    "“aspas”", "über", "ÿ"};
    const std::string_view word = words[pick(words.size())];
    // An Auto stream fixes its encoding once through m_auto_utf8, so one stream never mixes the
    // two.
    const bool utf8 = m_charset == Charset::Utf8 || (m_charset == Charset::Auto && m_auto_utf8);
    if (utf8) {
      append(out, word);
      return;
    }
    // In Windows-1252 'ÿ' becomes 0xFF, which must be doubled to stay data. Valid UTF-8 never
    // contains 0xFF, so the UTF-8 branch needs no doubling.
    for (std::uint8_t byte : encode_outgoing(DecoderMode::Windows1252, word)) {
      out.push_back(byte);
      if (byte == IAC) out.push_back(IAC);
    }
  }

  void gmcp(Bytes& out) {
    // The messages include a bare package name, malformed JSON, a raw newline inside JSON, ANSI
    // escapes in strings and two-byte UTF-8. The last literal is split after \xA7 because a hex
    // escape would otherwise swallow the following 'a'.
    static const std::vector<std::string_view> messages = {
        R"(Room.Chars [{"type":"mob","name":"Rato"},{"type":"player","name":"Ana"}])",
        R"(Char.Status {"name":"Joana","hp":120})",
        R"(Comm.Channel {"chan":"ooc","player":"Ana","msg":"\u001b[32mol\u00e1\u001b[0m todos"})",
        R"(Comm.Channel.Text {"channel":"say","talker":"&RGuarda&n","text":"Alto!"})",
        R"(Comm.Channel.Text {"channel":"say","talker":"Ana","text":"oi\r\nmundo"})",
        R"(Comm.Channel.Text {"channel":"gossip","talker":"Bob","text":"\u001b[1;31mfogo"})",
        R"(Quorath.Who.List {"players":[{"name":"Ana"},{"name":"Bob"}]})",
        "Core.Ping",
        "Char.Vitals {\"hp\":\"a\nb\"}",
        "Broken {not json",
        "Room.Info {\"name\":\"Pra\xC3\xA7"
        "a\"}",
    };
    // Option 201 subnegotiation; payload IAC bytes are doubled so they cannot close it early.
    out.insert(out.end(), {IAC, SB, 201});
    for (unsigned char c : messages[pick(messages.size())]) {
      out.push_back(c);
      if (c == IAC) out.push_back(IAC);
    }
    out.insert(out.end(), {IAC, SE});
  }

  void piece(Bytes& out) {
    static const std::vector<std::string_view> words = {
        "Voce ve ",         "um rato ", "a espada ", "norte ",  "sul ",
        "O guarda ataca! ", "HP:120 ",  "> ",        "Senha: ", "   "};
    static const std::vector<std::string_view> escapes = {
        "\x1B[0m",        "\x1B[m",  "\x1B[1;31m", "\x1B[32m",          "\x1B[1m",
        "\x1B[22m",       "\x1B[7m", "\x1B[27m",   "\x1B[41m",          "\x1B[3;4;9m",
        "\x1B[38;5;196m", "\x1B[2J", "\x1B[J",     "\x1B[?25l",         "\x1B[2;3H",
        "\x1B[31",        "\x1B",    "\x1B[3:1m",  "\x1B[99999999999m", "\x1Bx",
        "\x07",           "\t",      "\x01"};
    static const std::vector<std::string_view> line_ends = {"\r\n", "\n", "\r", "\n\r", "\r\r\n", "\n\n"};
    static const std::vector<std::uint8_t> options = {1, 24, 25, 86, 201, 5, 0, 255, 3};
    // Twelve outcomes with equal odds. Plain words take three of them (25%), and the default adds
    // a CRLF on the one left over.
    switch (pick(12)) {
      case 0:
      case 1:
      case 2:
        append(out, words[pick(words.size())]);
        break;
      case 3:
        accented(out);
        break;
      case 4:
        append(out, escapes[pick(escapes.size())]);
        break;
      case 5:
        append(out, line_ends[pick(line_ends.size())]);
        break;
      case 6: {
        // IAC followed by assorted command bytes, including a stray SE, and IAC itself, which
        // together with the first IAC makes one 0xFF data byte.
        static const std::vector<std::uint8_t> commands = {249, 239, 241, SE, 0, 'x', IAC};
        out.insert(out.end(), {IAC, commands[pick(commands.size())]});
        break;
      }
      case 7: {
        static const std::vector<std::uint8_t> verbs = {WILL, WONT, DO, DONT};
        // A three-byte negotiation on a random option. No subnegotiation follows, so a WILL 86
        // drawn here does not start compression.
        out.insert(out.end(), {IAC, verbs[pick(verbs.size())], options[pick(options.size())]});
        break;
      }
      case 8:
        if (chance(50)) {
          out.insert(out.end(), {IAC, SB, 24, 1, IAC, SE});
        } else if (chance(50)) {
          // Aborted: never delivered, and what follows is data again.
          out.insert(out.end(), {IAC, SB, 201, 'C', 'o', IAC, 'x'});
        } else {
          // A subnegotiation closed right after IAC SB, then a complete one whose payload carries
          // an escaped 0xFF before its IAC SE.
          out.insert(out.end(), {IAC, SB, IAC, SE, IAC, SB, 24, 0, 'a', IAC, IAC, IAC, SE});
        }
        break;
      case 9:
        gmcp(out);
        break;
      case 10: {
        // Raw bytes: malformed UTF-8, lone C1 bytes, a 0xFF data byte.
        static const std::vector<Bytes> raw = {
            {0xC3},     {0xE2, 0x82}, {0x80}, {0xED, 0xA0, 0x80}, {0xF0, 0x9F, 0x98, 0x80},
            {IAC, IAC}, {0xC2, 0x85}};
        const Bytes& bytes = raw[pick(raw.size())];
        out.insert(out.end(), bytes.begin(), bytes.end());
        break;
      }
      default:
        append(out, "\r\n");
        break;
    }
  }

  std::mt19937 m_random;
  Charset m_charset;
  // Runs after m_random is seeded because members initialize in declaration order. The draw it
  // takes shifts every later choice in the stream.
  bool m_auto_utf8 = (m_random() & 1) != 0;
};

struct Scenario {
  SessionConfig config;
  Bytes stream;
};

Scenario make_scenario(std::uint32_t seed) {
  // Seeded apart from the generator (seed 1 gives 7920 here but 1 there), so config draws and
  // stream draws come from different sequences.
  std::mt19937 random(seed * 7919u + 1u);
  Scenario scenario;
  const Charset charsets[] = {Charset::Cp1252, Charset::Utf8, Charset::Auto};
  // Each charset is drawn a third of the time. GMCP is allowed on three draws in four, MCCP and
  // comm_in_main on half, and the stream gets 20 to 219 pieces.
  scenario.config.charset = charsets[random() % 3];
  scenario.config.allow_gmcp = random() % 4 != 0;
  scenario.config.allow_mccp = random() % 2 != 0;
  scenario.config.comm_in_main = random() % 2 != 0;
  StreamGenerator generator(seed, scenario.config.charset);
  scenario.stream = generator.stream(20 + random() % 200);
  return scenario;
}

// Gives `count` cut positions in 1..size-1, sorted ascending; equal positions may repeat. A stream
// of 0 or 1 bytes gets none, which also keeps the modulo off zero.
std::vector<std::size_t> random_cuts(std::mt19937& random, std::size_t size, std::size_t count) {
  std::vector<std::size_t> cuts;
  for (std::size_t i = 0; i < count && size > 1; ++i) cuts.push_back(1 + random() % (size - 1));
  std::sort(cuts.begin(), cuts.end());
  return cuts;
}

TEST(ChunkingProperty, AnySplitGivesTheSameRepliesAndEvents) {
  constexpr std::uint32_t stream_count = 300;
  for (std::uint32_t seed = 1; seed <= stream_count; ++seed) {
    const Scenario scenario = make_scenario(seed);
    // An empty cut list feeds the stream in one read, the reference every split must equal.
    const chunking::FeedOutcome whole = chunking::feed_in_pieces(scenario.config, scenario.stream, {});
    std::mt19937 random(seed);
    std::vector<std::vector<std::size_t>> splits;
    // Each seed tries one, three and seventeen random cuts. Every tenth seed also cuts before
    // every byte, at positions 0 through size-1.
    for (std::size_t count : {1, 3, 17}) splits.push_back(random_cuts(random, scenario.stream.size(), count));
    if (seed % 10 == 0) {
      std::vector<std::size_t> every_byte(scenario.stream.size());
      for (std::size_t i = 0; i < every_byte.size(); ++i) every_byte[i] = i;
      splits.push_back(std::move(every_byte));
    }
    for (const std::vector<std::size_t>& cuts : splits) {
      const chunking::FeedOutcome split = chunking::feed_in_pieces(scenario.config, scenario.stream, cuts);
      if (split == whole) continue;
      std::string where;
      // A split with as many cuts as bytes is named rather than listed, keeping the report short.
      if (cuts.size() == scenario.stream.size()) {
        where = " at every byte";
      } else {
        for (std::size_t cut : cuts) where += " " + std::to_string(cut);
      }
      ADD_FAILURE() << "seed " << seed << ", cuts" << where << "\nwhole:\n"
                    << chunking::describe(whole) << "split:\n"
                    << chunking::describe(split);
      // Stops at the first mismatch, so a failing run reports one seed and one split.
      return;
    }
  }
}

// The generator must reach what the property is about, or a pass would say little.
TEST(ChunkingProperty, GeneratedStreamsCoverTheProtocol) {
  // Per-event counts (gmcp, text, styled, breaks) and per-stream counts (comm, replies,
  // compressed) over the same 300 seeds as the property test.
  std::size_t gmcp = 0, comm = 0, text = 0, breaks = 0, replies = 0, compressed = 0, styled = 0;
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    const Scenario scenario = make_scenario(seed);
    const chunking::FeedOutcome whole = chunking::feed_in_pieces(scenario.config, scenario.stream, {});
    for (const SessionEvent& event : whole.events) {
      gmcp += std::holds_alternative<GmcpEvent>(event);
      breaks += std::holds_alternative<BreakEvent>(event);
      if (const auto* run = std::get_if<TextEvent>(&event)) {
        ++text;
        styled += run->style.fg.has_value();
      }
    }
    comm += !whole.comm_events.empty();
    replies += !whole.outgoing.empty();
    // Streams in which compression started and text came after the start.
    Session session = new_session(scenario.config);
    ReceiveBatch batch;
    session_receive(session, scenario.stream, batch);
    const std::vector<RoutedEvent> events = batch_events(batch);
    const auto started = std::ranges::find_if(events, [](const RoutedEvent& item) {
      const auto* status = std::get_if<StatusEvent>(&item.event);
      return status != nullptr && status->compressed;
    });
    // find_if yields end() when compression never started, and any_of over an empty range is
    // false, so such streams add nothing.
    compressed += std::any_of(started, events.end(), [](const RoutedEvent& item) {
      return std::holds_alternative<TextEvent>(item.event);
    });
  }
  EXPECT_GT(gmcp, 100u);
  EXPECT_GT(comm, 20u);
  EXPECT_GT(text, 1000u);
  EXPECT_GT(styled, 300u);
  EXPECT_GT(breaks, 1000u);
  EXPECT_GT(replies, 200u);
  EXPECT_GT(compressed, 10u);
}

} // namespace
} // namespace quorath
