// The test server is the ground truth of the connection tests, so its own behaviour is checked
// with a plain blocking socket client.
#include "tests/support/test_game_server.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace quorath::test_support {
namespace {

// Opens a blocking IPv4 TCP connection to the given port on loopback. If the connect fails it
// closes the socket and returns -1, so callers only need to check for a negative result.
int connect_v4(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads until end of stream; the result's second member is errno of a failed read, or 0.
std::pair<Bytes, int> read_to_end(int fd) {
  Bytes out;
  std::uint8_t buffer[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0) return {out, errno};
    if (n == 0) return {out, 0};
    out.insert(out.end(), buffer, buffer + n);
  }
}

// Inflates the whole input with a single inflate call into a buffer of 20 times the input size
// plus 64 bytes (10 input bytes give 264). Output that does not fit leaves the status short of
// Z_STREAM_END, and the expectation below then fails.
Bytes inflate_all(const Bytes& input) {
  z_stream stream{};
  inflateInit(&stream);
  Bytes out(input.size() * 20 + 64);
  stream.next_in = const_cast<Bytef*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&stream, Z_NO_FLUSH);
  // Reads total_out before inflateEnd releases the stream, so only the bytes actually produced are
  // returned.
  const auto produced = static_cast<std::ptrdiff_t>(stream.total_out);
  inflateEnd(&stream);
  EXPECT_EQ(status, Z_STREAM_END);
  return Bytes(out.begin(), out.begin() + produced);
}

// The client sends "ping" in two separate pieces, so the server's expect step has to match the
// bytes however they are split across reads.
TEST(TestGameServer, PlaysScriptAndRecordsClient) {
  auto server = TestGameServer::start(
      {step::send("hello\r\n"), step::expect("ping"), step::send("bye\r\n"), step::close()});
  ASSERT_TRUE(server) << server.error();
  int fd = connect_v4((*server)->port());
  ASSERT_GE(fd, 0);
  std::uint8_t first[7];
  // MSG_WAITALL makes recv block until all 7 bytes have arrived, so a short first read cannot fail
  // the test.
  ASSERT_EQ(::recv(fd, first, sizeof first, MSG_WAITALL), 7);
  EXPECT_EQ(Bytes(first, first + 7), bytes_of("hello\r\n"));
  ASSERT_EQ(::send(fd, "pi", 2, 0), 2);
  ASSERT_EQ(::send(fd, "ng", 2, 0), 2);
  // The script's close step ends the stream, so read_to_end returns with exactly the bytes of the
  // last send.
  auto [rest, error] = read_to_end(fd);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(rest, bytes_of("bye\r\n"));
  ::close(fd);
  ASSERT_TRUE((*server)->wait_finished());
  EXPECT_EQ((*server)->received(), bytes_of("ping"));
  EXPECT_TRUE((*server)->failures().empty());
}

TEST(TestGameServer, ResetMakesTheClientReadFail) {
  auto server = TestGameServer::start({step::send("x"), step::reset()});
  ASSERT_TRUE(server) << server.error();
  int fd = connect_v4((*server)->port());
  ASSERT_GE(fd, 0);
  // Waits for the reset to finish before reading, so the read must fail with ECONNRESET rather
  // than block; the "x" already sent is not checked.
  ASSERT_TRUE((*server)->wait_finished());
  auto [data, error] = read_to_end(fd);
  EXPECT_EQ(error, ECONNRESET);
  ::close(fd);
}

TEST(TestGameServer, ShutdownWriteKeepsRecording) {
  auto server = TestGameServer::start({step::shutdown_write()});
  ASSERT_TRUE(server) << server.error();
  int fd = connect_v4((*server)->port());
  ASSERT_GE(fd, 0);
  auto [data, error] = read_to_end(fd);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(error, 0);
  // After the server has shut down its writing side, the client can still send, and the server
  // keeps recording. The client's own SHUT_WR then lets the server see the end of the stream,
  // which client_closed reports.
  ASSERT_EQ(::send(fd, "late", 4, 0), 4);
  ::shutdown(fd, SHUT_WR);
  ASSERT_TRUE((*server)->wait_finished());
  EXPECT_EQ((*server)->received(), bytes_of("late"));
  EXPECT_TRUE((*server)->client_closed());
  ::close(fd);
}

TEST(TestGameServer, DeflatePiecesInflateToTheirInput) {
  DeflateStream stream;
  // compress and finish on one DeflateStream continue a single zlib stream, so their concatenation
  // inflates as one stream to "one two".
  Bytes compressed = concat({stream.compress(bytes_of("one ")), stream.finish(bytes_of("two"))});
  EXPECT_EQ(inflate_all(compressed), bytes_of("one two"));
  EXPECT_EQ(inflate_all(zlib_stream(bytes_of("whole"))), bytes_of("whole"));
}

TEST(TestGameServer, TelnetPieces) {
  EXPECT_EQ(telnet::mccp2_start(), (Bytes{255, 250, 86, 255, 240}));
  EXPECT_EQ(telnet::command(telnet::WILL, telnet::GMCP), (Bytes{255, 251, 201}));
  // The 0xFF byte in the GMCP payload is expected doubled to 255 255, as telnet escapes IAC, so a
  // receiver does not read it as the end of the subnegotiation.
  EXPECT_EQ(telnet::gmcp("A", "\xff"), (Bytes{255, 250, 201, 'A', ' ', 255, 255, 255, 240}));
}

} // namespace
} // namespace quorath::test_support
