/*
 * Runs a ChildProcess on Windows: start builds one command line from quoteArgument pieces,
 * converts it and the path to UTF-16, and calls CreateProcessW; handle_ keeps the process HANDLE
 * as an integer. The thread handle is closed at once. wait takes the handle out of handle_, blocks
 * until the process ends, reads its exit code and closes the handle.
 */
#include <windows.h>

#include <utility>

#include "child_process.h"
#include "desktop/command_lines.h"
#include "platform/code_pages.h"

namespace ofc {
namespace {

HANDLE toHandle(long long handle) {
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle));
}

}  // namespace

ChildProcess::~ChildProcess() {
  if (handle_ != 0) kill();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)) {}

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& arguments) {
  std::string commandLine = quoteArgument(program);
  for (const std::string& argument : arguments) commandLine += " " + quoteArgument(argument);
  std::u16string wide = utf8ToUtf16(commandLine);
  const std::u16string widePath = utf8ToUtf16(program);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  // The program path is passed as the application name, so it is used as given rather than
  // searched for; the command line must be a writable buffer, hence data() of a non-const string.
  // No handles are inherited.
  if (!CreateProcessW(reinterpret_cast<LPCWSTR>(widePath.c_str()),
                      reinterpret_cast<LPWSTR>(wide.data()), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &info)) {
    return false;
  }
  CloseHandle(info.hThread);
  handle_ = static_cast<long long>(reinterpret_cast<intptr_t>(info.hProcess));
  return true;
}

int ChildProcess::wait() {
  if (handle_ == 0) return -1;
  // handle_ is cleared before waiting, so the destructor or a second wait does not touch the
  // closed handle.
  const HANDLE process = toHandle(std::exchange(handle_, 0));
  DWORD status = 0;
  const bool ended = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 &&
                     GetExitCodeProcess(process, &status);
  CloseHandle(process);
  // A killed child reports the exit code kill gave it, not -1.
  return ended ? static_cast<int>(status) : -1;
}

void ChildProcess::kill() {
  if (handle_ == 0) return;
  // The exit code of a killed child: never one a writer gives itself.
  TerminateProcess(toHandle(handle_), 0xDEAD);
  wait();
}

}  // namespace ofc
