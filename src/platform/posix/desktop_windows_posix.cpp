#include "platform/desktop_windows.h"

namespace ofc {
namespace {

// No window handle names a window here.
class PosixDesktopWindows : public DesktopWindows {
 public:
  std::string windowText(WindowHandle, size_t) override { return std::string(); }
  void sendCopyData(WindowHandle, uint32_t, std::string_view) override {}
};

}  // namespace

DesktopWindows& systemDesktopWindows() {
  static PosixDesktopWindows windows;
  return windows;
}

}  // namespace ofc
