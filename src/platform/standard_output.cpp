#include "platform/standard_output.h"

#include <cstdio>
#include <mutex>

namespace ofc {
namespace {

// The C library's standard output, flushed at once so that lines from a plug-in reach a reader
// even when the host never flushes.
class ProcessStandardOutput : public StandardOutput {
 public:
  void write(std::string_view bytes) override {
    std::lock_guard<std::mutex> lock(mutex_);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
  }

 private:
  std::mutex mutex_;
};

}  // namespace

StandardOutput& systemStandardOutput() {
  static ProcessStandardOutput output;
  return output;
}

}  // namespace ofc
