#include <unistd.h>

#include "platform/processes.h"

namespace ofc {
namespace {

// The programs the product looks for are Windows programs, which never run here; and there is no
// 32-bit emulation to report.
class PosixProcesses : public Processes {
 public:
  std::vector<std::string> runningProcessNames() override { return {}; }
  bool isWow64Process() override { return false; }
  unsigned long currentProcessId() override { return static_cast<unsigned long>(::getpid()); }
};

}  // namespace

Processes& systemProcesses() {
  static PosixProcesses processes;
  return processes;
}

}  // namespace ofc
