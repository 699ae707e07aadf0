// The processes service: the executable names of the running processes, from a snapshot of the
// process list, whether this 32-bit process runs on a 64-bit system, and this process's id.
// Texts are UTF-8.
// Thread-safe.
#pragma once

#include <string>
#include <vector>

namespace ofc {

class Processes {
 public:
  virtual ~Processes() = default;
  // Empty when no snapshot can be taken.
  virtual std::vector<std::string> runningProcessNames() = 0;
  // IsWow64Process, looked up at each call: false when the system has no such function or it
  // fails.
  virtual bool isWow64Process() = 0;
  virtual unsigned long currentProcessId() = 0;
};

Processes& systemProcesses();

}  // namespace ofc
