#include "platform/registry.h"

namespace ofc {
namespace {

// There is no registry here: every key is missing.
class PosixRegistry : public Registry {
 public:
  std::optional<std::string> readString(RegistryRoot, const std::string&,
                                        const std::string&) override {
    return std::nullopt;
  }
};

}  // namespace

Registry& systemRegistry() {
  static PosixRegistry registry;
  return registry;
}

}  // namespace ofc
