#include "platform/netbios.h"

namespace ofc {
namespace {

// NRC_SYSTEM: "a system error occurred". There is no NetBIOS here.
constexpr uint8_t kNoNetBios = 0x40;

class PosixNetBios : public NetBios {
 public:
  uint8_t enumerateLanas(std::vector<uint8_t>& lanas) override {
    lanas.clear();
    return kNoNetBios;
  }
  uint8_t resetLana(uint8_t) override { return kNoNetBios; }
  uint8_t adapterStatus(uint8_t, AdapterAddress&) override { return kNoNetBios; }
};

}  // namespace

NetBios& systemNetBios() {
  static PosixNetBios netbios;
  return netbios;
}

}  // namespace ofc
