#include <unistd.h>

#include "platform/programs.h"

namespace ofc {
namespace {

// Files are the real file system's; the programs the product starts are Windows programs, so
// nothing is started.
class PosixPrograms : public Programs {
 public:
  bool fileExists(const std::string& path) override { return ::access(path.c_str(), F_OK) == 0; }
  void shellExecute(const ShellLaunch&) override {}
  void winExec(const std::string&, int) override {}
};

}  // namespace

Programs& systemPrograms() {
  static PosixPrograms programs;
  return programs;
}

}  // namespace ofc
