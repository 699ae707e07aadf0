#include "script/process_state.h"

namespace ofc {

ProcessState::ProcessState(const Flavour& flavour, const Platform& platform)
    : flavour_(flavour),
      platform_(platform),
      lastError_(flavour, *platform.codePages),
      messages_(lastError_, *platform.notices),
      store_(flavour, platform, messages_) {}

}  // namespace ofc
