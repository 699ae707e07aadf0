/*
 * Runs a ChildProcess on POSIX: start forks and the child execs the program, handle_ holds the
 * child's pid, and wait reaps it with waitpid, clearing handle_ first so no child is waited for
 * twice. kill sends SIGKILL and then reaps, which the destructor does for any child still held.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

#include "child_process.h"

namespace ofc {

ChildProcess::~ChildProcess() {
  if (handle_ != 0) kill();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)) {}

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& arguments) {
  // execv needs mutable char* arguments, so the strings are copied and the vector is ended with a
  // null pointer.
  std::vector<std::string> copies;
  copies.push_back(program);
  copies.insert(copies.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // execv uses the path as given, with no PATH search; if it fails, the child leaves with
    // _exit(127) so none of the parent's exit handlers or stdio buffers run twice.
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  handle_ = pid;
  return true;
}

int ChildProcess::wait() {
  if (handle_ == 0) return -1;
  int status = 0;
  const pid_t pid = static_cast<pid_t>(handle_);
  handle_ = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A child ended by a signal, SIGKILL from kill included, gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::kill() {
  if (handle_ == 0) return;
  ::kill(static_cast<pid_t>(handle_), SIGKILL);
  wait();
}

}  // namespace ofc
