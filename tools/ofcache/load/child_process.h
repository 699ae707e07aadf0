// Another copy of a program of ours, started as a child process to be waited for or killed: the
// stress and crash commands run their writers this way. One implementation per system
// (child_process_posix.cpp, child_process_win32.cpp).
#pragma once

#include <string>
#include <vector>

namespace ofc {

class ChildProcess {
 public:
  ChildProcess() = default;
  // A child still running when the value goes away is killed.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) = delete;

  // Starts `program` (UTF-8 path) with the arguments, each passed as one argument whatever it
  // holds. False when the system could not start it.
  bool start(const std::string& program, const std::vector<std::string>& arguments);
  // Waits for its end: its exit status, or -1 when it did not exit by itself.
  int wait();
  // Ends it at once, as a crash or a killed browser would (SIGKILL; TerminateProcess), and waits.
  void kill();

 private:
  long long handle_ = 0;  // a process id or a process handle; 0 when none runs
};

}  // namespace ofc
