// Writes the "events" messages the native side makes for a fixed server stream, one a line: the
// page's tests read them with the page's own scanner, so a change of the native layout that the
// scanner does not follow fails there instead of falling back to JSON.parse unseen.
//
//   write_golden_events OUT
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/receive.hpp"
#include "core/session.hpp"

namespace {

using quorath::ReceiveBatch;

constexpr char iac = '\xFF', will = '\xFB', sb = '\xFA', se = '\xF0', ga = '\xF9';
constexpr char echo = '\x01', gmcp = '\xC9';

std::string gmcp_message(std::string_view body) {
  return std::string{iac, sb, gmcp} + std::string(body) + std::string{iac, se};
}

// Each entry is one read from the server.
std::vector<std::string> server_reads() {
  return {
      std::string("Bem-vindo a Quorath!\r\n\x1B[1;31mPerigo\x1B[0m normal\r\n") + iac + will + gmcp,
      "Pra\xE7"
      "a central, diz \"ol\xE1\" \\ fim\t.\r\n\x1B[38;5;196mvermelho\x1B[48;2;0;0;200m azul\x1B[0m\r\n",
      gmcp_message(
          R"(Room.Info {"num":3001,"name":"Pra\u00e7a","exits":{"n":3002,"s":3000},"area":"Centro"})") +
          gmcp_message(R"(Char.Vitals {"hp":"90","maxhp":"100","mp":"40","maxmp":"50"})") +
          gmcp_message(R"(Comm.Channel {"chan":"ooc","player":"Ana","msg":"Ana: ol\u00e1 a todos"})"),
      "\x1B[3;4;9mitalico\x1B[23;24;29m \x1B[7mreverso\x1B[27m\x07\r\n\x1B[2J",
      std::string("Senha: ") + iac + will + echo + iac + ga,
  };
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_golden_events OUT\n");
    return 2;
  }
  quorath::Session session = quorath::new_session({});
  ReceiveBatch batch;
  std::string message;
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  for (const std::string& read : server_reads()) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(read.data());
    quorath::session_receive(session, std::span(bytes, read.size()), batch);
    if (batch.empty()) continue;
    quorath::write_batch_message(batch, message);
    out << message << '\n';
  }
  out.close();
  if (!out) {
    std::fprintf(stderr, "write_golden_events: could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
