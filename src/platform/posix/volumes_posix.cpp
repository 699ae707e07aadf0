#include "platform/volumes.h"

namespace ofc {
namespace {

// No drive letters and no volume serial numbers here: nothing can be read.
class PosixVolumes : public Volumes {
 public:
  std::string systemDirectory() override { return std::string(); }
  bool volumeInformation(const std::string&, std::string&, uint32_t&) override { return false; }
};

}  // namespace

Volumes& systemVolumes() {
  static PosixVolumes volumes;
  return volumes;
}

}  // namespace ofc
