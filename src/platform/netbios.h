// The NetBIOS service: the three commands that find a network adapter's hardware address. Each
// answers the command's NetBIOS return code, 0 on success. Thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace ofc {

constexpr uint8_t kNetBiosOk = 0;

using AdapterAddress = std::array<uint8_t, 6>;

class NetBios {
 public:
  virtual ~NetBios() = default;
  // NCBENUM: the LANA numbers, in the order the system lists them.
  virtual uint8_t enumerateLanas(std::vector<uint8_t>& lanas) = 0;
  // NCBRESET of one LANA.
  virtual uint8_t resetLana(uint8_t lana) = 0;
  // NCBASTAT with the call name "*": the address from the adapter status record.
  virtual uint8_t adapterStatus(uint8_t lana, AdapterAddress& address) = 0;
};

NetBios& systemNetBios();

}  // namespace ofc
