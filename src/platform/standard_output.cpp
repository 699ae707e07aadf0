#include "platform/standard_output.h"

#include <cstdio>
#include <mutex>

namespace ofc {
namespace {

// One of the C library's streams, flushed at once so that lines from a plug-in reach a reader
// even when the host never flushes.
class ProcessStream : public StandardOutput {
 public:
  explicit ProcessStream(std::FILE* stream) : stream_(stream) {}

  void write(std::string_view bytes) override {
    std::lock_guard<std::mutex> lock(mutex_);
    std::fwrite(bytes.data(), 1, bytes.size(), stream_);
    std::fflush(stream_);
  }

 private:
  std::FILE* const stream_;
  std::mutex mutex_;
};

}  // namespace

StandardOutput& systemStandardOutput() {
  static ProcessStream output(stdout);
  return output;
}

StandardOutput& systemStandardError() {
  static ProcessStream errors(stderr);
  return errors;
}

}  // namespace ofc
