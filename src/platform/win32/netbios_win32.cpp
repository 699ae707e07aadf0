#include <windows.h>
// After windows.h, whose types it uses.
#include <nb30.h>

#include <cstring>

#include "platform/netbios.h"

namespace ofc {
namespace {

// The adapter status record followed by room for the names the adapter reports.
struct AdapterStatusBuffer {
  ADAPTER_STATUS status;
  NAME_BUFFER names[30];
};

class Win32NetBios : public NetBios {
 public:
  uint8_t enumerateLanas(std::vector<uint8_t>& lanas) override {
    LANA_ENUM lanaEnum = {};
    NCB ncb = {};
    ncb.ncb_command = NCBENUM;
    ncb.ncb_buffer = reinterpret_cast<UCHAR*>(&lanaEnum);
    ncb.ncb_length = sizeof lanaEnum;
    const UCHAR code = Netbios(&ncb);
    lanas.clear();
    if (code == NRC_GOODRET) lanas.assign(lanaEnum.lana, lanaEnum.lana + lanaEnum.length);
    return code;
  }

  uint8_t resetLana(uint8_t lana) override {
    NCB ncb = {};
    ncb.ncb_command = NCBRESET;
    ncb.ncb_lana_num = lana;
    return Netbios(&ncb);
  }

  uint8_t adapterStatus(uint8_t lana, AdapterAddress& address) override {
    AdapterStatusBuffer buffer = {};
    NCB ncb = {};
    ncb.ncb_command = NCBASTAT;
    ncb.ncb_lana_num = lana;
    ncb.ncb_callname[0] = '*';  // the local adapter; the rest of the name stays zero
    ncb.ncb_buffer = reinterpret_cast<UCHAR*>(&buffer);
    ncb.ncb_length = sizeof buffer;
    const UCHAR code = Netbios(&ncb);
    if (code == NRC_GOODRET) std::memcpy(address.data(), buffer.status.adapter_address, 6);
    return code;
  }
};

}  // namespace

NetBios& systemNetBios() {
  static Win32NetBios netbios;
  return netbios;
}

}  // namespace ofc
