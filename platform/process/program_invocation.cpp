#include "platform/process/program_invocation.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace quorath {
namespace {

ProgramInvocation& remembered() {
  static ProgramInvocation invocation;
  return invocation;
}

std::once_flag remembered_once;

} // namespace

void remember_program_invocation(int argc, char** argv) {
  std::call_once(remembered_once, [argc, argv] {
    ProgramInvocation& invocation = remembered();
    std::error_code error;
    invocation.program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) invocation.program.clear();
    for (int i = 0; i < argc; ++i) invocation.arguments.emplace_back(argv[i]);
  });
}

const ProgramInvocation& program_invocation() {
  return remembered();
}

std::expected<void, std::string> exec_remembered_program() {
  const ProgramInvocation& invocation = remembered();
  if (invocation.program.empty())
    return std::unexpected(std::string("cannot restart: the program's path is unknown"));
  auto started = exec_program(invocation.program, invocation.arguments);
  if (started) return started;
  return std::unexpected("cannot restart: " + started.error());
}

std::expected<void, std::string> exec_program(const std::filesystem::path& program,
                                              std::vector<std::string> arguments) {
  if (arguments.empty()) arguments.push_back(program.string());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // Not fflush(nullptr): that would wait for the lock of standard input, which a reading thread
  // holds while it blocks.
  std::fflush(stdout);
  std::fflush(stderr);
  // The calling thread may be a worker that blocks every signal; the new program must not
  // start with that mask.
  sigset_t none;
  sigemptyset(&none);
  pthread_sigmask(SIG_SETMASK, &none, nullptr);
  ::execv(program.c_str(), argv.data());
  return std::unexpected(std::string(std::strerror(errno)));
}

} // namespace quorath
