/*
 * Builds the process-wide state in declaration order, which the initialisers rely on: lastError_
 * before messages_, and messages_ before store_. takeCallBackSlot flips a plain flag once.
 */
#include "script/process_state.h"

namespace ofc {

ProcessState::ProcessState(const Flavour& flavour, const Platform& platform)
    : flavour_(flavour),
      platform_(platform),
      lastError_(flavour, *platform.codePages),
      messages_(lastError_, *platform.notices),
      store_(flavour, platform, messages_) {}

Companion ProcessState::companion() {
  return Companion{platform_, flavour_, store_.companionFolder(), messages_};
}

bool ProcessState::takeCallBackSlot() {
  if (callBackTaken_) return false;
  callBackTaken_ = true;
  return true;
}

}  // namespace ofc
