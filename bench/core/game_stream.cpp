/*
 * Builds a deterministic imitation of game-server output into one byte vector. A Writer appends to
 * the caller's vector: text() converts UTF-8 to windows-1252 bytes, raw() and bytes() copy bytes
 * unchanged, and gmcp() frames a message as a telnet subnegotiation. make_game_stream repeats a
 * block (a room, a fight, sometimes channel talk) until the vector reaches the requested size.
 * Every choice comes from one mt19937 with a fixed seed, whose sequence the C++ standard fixes, so
 * equal sizes give equal streams.
 */
#include "bench/core/game_stream.hpp"

#include <array>
#include <random>
#include <string>
#include <string_view>

#include "core/charset/encode_outgoing.hpp"

namespace quorath::bench {

namespace {

// Telnet command bytes; GA follows each prompt, and SB ... SE brackets a GMCP message.
constexpr std::uint8_t IAC = 255, WILL = 251, SB = 250, GA = 249, SE = 240, GMCP = 201;

class Writer {
 public:
  // Only a reference is kept, so the vector must outlive the Writer.
  explicit Writer(std::vector<std::uint8_t>& out) : m_out(out) {}

  // Text as windows-1252 bytes, with 0xFF doubled as the server must.
  void text(std::string_view utf8) {
    for (std::uint8_t byte : encode_outgoing(DecoderMode::Windows1252, utf8)) {
      m_out.push_back(byte);
      if (byte == IAC) m_out.push_back(IAC);
    }
  }
  // No encoding and no IAC doubling happen here, so this is only for bytes that hold no 0xFF, such
  // as escape sequences, CR LF and the GMCP payloads.
  void raw(std::string_view ascii) { m_out.insert(m_out.end(), ascii.begin(), ascii.end()); }
  void bytes(std::initializer_list<std::uint8_t> values) { m_out.insert(m_out.end(), values); }
  void line_end() { raw("\r\n"); }
  // The payload goes out raw, so the accented characters inside GMCP stay UTF-8 while the same
  // words in the text are windows-1252.
  void gmcp(std::string_view message) {
    bytes({IAC, SB, GMCP});
    raw(message);
    bytes({IAC, SE});
  }

 private:
  std::vector<std::uint8_t>& m_out;
};

// The accented names give text() characters beyond ASCII to convert.
constexpr std::array<std::string_view, 6> room_names = {
    "Praça Central de Quorath", "Taverna do Dragão Sonolento", "Estrada Poeirenta ao Norte",
    "Floresta Sombria",         "Câmara do Conselho",          "Mercado dos Artesãos"};

constexpr std::array<std::string_view, 6> room_lines = {
    "Você está no coração da cidade, onde comerciantes apregoam suas mercadorias.",
    "Uma fonte de pedra jorra água cristalina; crianças brincam ao seu redor.",
    "O chão de madeira range sob seus pés e o cheiro de hidromel enche o ar.",
    "Árvores antigas erguem-se dos dois lados, e a luz mal atravessa a copa.",
    "Tapeçarias desbotadas contam a história da fundação da cidade.",
    "Barracas coloridas exibem tecidos, cerâmicas e ferramentas de aço.",
};

constexpr std::array<std::string_view, 5> mobs = {"um rato gigante", "o guarda da cidade",
                                                  "uma aranha venenosa", "o mercador ambulante",
                                                  "um goblin furioso"};

constexpr std::array<std::string_view, 5> attacks = {"golpeia", "acerta em cheio", "arranha", "morde",
                                                     "esquiva-se de"};

} // namespace

std::vector<std::uint8_t> make_game_stream(std::size_t approximate_size) {
  std::vector<std::uint8_t> out;
  // The size is checked only between blocks, so the last block runs past approximate_size; the
  // extra reserve makes room for that overshoot.
  out.reserve(approximate_size + 4096);
  Writer w(out);
  std::mt19937 random(20261215);
  // Returns 0 to count - 1. Every call advances the shared engine, so changing the order or number
  // of picks changes the whole stream after that point.
  const auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };

  // The server offers GMCP and echo at login, as the game does.
  w.bytes({IAC, WILL, GMCP, IAC, WILL, 1});
  int hp = 120, mp = 80;
  while (out.size() < approximate_size) {
    // A room: coloured title, description, exits, the characters present.
    w.raw("\x1B[1;36m");
    w.text(room_names[pick(room_names.size())]);
    w.raw("\x1B[0m");
    w.line_end();
    // 2 + pick(3) gives two to four description lines.
    for (std::size_t i = 0, n = 2 + pick(3); i < n; ++i) {
      w.text(room_lines[pick(room_lines.size())]);
      w.line_end();
    }
    w.raw("\x1B[32m");
    w.text("Saídas: norte, sul, leste.");
    w.raw("\x1B[0m");
    w.line_end();
    w.gmcp(R"(Room.Info {"num":1234,"name":"Praça Central","area":"Quorath","exits":{"n":1235,"s":1233}})");
    w.gmcp(R"(Room.Chars [{"type":"mob","name":"Rato"},{"type":"player","name":"Ana"}])");

    // A fight: a burst of coloured combat lines with prompts and vitals.
    for (std::size_t round = 0, rounds = 4 + pick(8); round < rounds; ++round) {
      const std::string_view mob = mobs[pick(mobs.size())];
      w.raw(pick(2) == 0 ? "\x1B[1;31m" : "\x1B[33m");
      w.text("Você " + std::string(attacks[pick(attacks.size())]) + " " + std::string(mob) + "!");
      w.raw("\x1B[0m");
      w.line_end();
      w.raw("\x1B[31m");
      w.text(std::string(mob) + " " + std::string(attacks[pick(attacks.size())]) + " você. [" +
             std::to_string(1 + pick(30)) + " de dano]");
      w.raw("\x1B[0m");
      w.line_end();
      // hp ends up in 40..120 and mp in 10..80, which keeps them within the maxhp 120 and maxmp 80
      // that the vitals report.
      hp = 40 + static_cast<int>(pick(81));
      mp = 10 + static_cast<int>(pick(71));
      w.gmcp("Char.Vitals {\"hp\":" + std::to_string(hp) + ",\"maxhp\":120,\"mp\":" + std::to_string(mp) +
             ",\"maxmp\":80}");
      // The prompt ends in a space and IAC GA rather than CR LF.
      w.raw("\x1B[1;32m<" + std::to_string(hp) + "hp " + std::to_string(mp) + "mp>\x1B[0m ");
      w.bytes({IAC, GA});
    }
    // Channel talk now and then.
    if (pick(3) == 0) {
      w.gmcp(
          R"(Comm.Channel.Text {"channel":"ooc","talker":"Ana","text":"\u001b[35mAlguém quer caçar?\u001b[0m"})");
      w.raw("\x1B[35m");
      w.text("[OOC] Ana: Alguém quer caçar?");
      w.raw("\x1B[0m");
      w.line_end();
    }
  }
  return out;
}

} // namespace quorath::bench
