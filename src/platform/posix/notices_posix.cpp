#include <cstdio>
#include <mutex>

#include "platform/notices.h"

namespace ofc {
namespace {

// Without a desktop a notice goes to standard error, one line per notice, so logs stay readable.
class PosixNotices : public Notices {
 public:
  int show(std::string_view text, const char* caption, unsigned /*style*/) override {
    std::string line = "[notice] ";
    if (caption) {
      line += caption;
      line += ": ";
    }
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      line += (c == '\r' || c == '\n') ? ' ' : c;
    }
    line += '\n';
    std::lock_guard<std::mutex> lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return kButtonOk;
  }

 private:
  std::mutex mutex_;
};

}  // namespace

Notices& systemNotices() {
  static PosixNotices notices;
  return notices;
}

}  // namespace ofc
