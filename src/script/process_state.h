// Everything one loaded plug-in library keeps for the whole process: the platform it runs on,
// its flavour, the last-error text and the store. Every control or scriptable object of the
// process works on the same ProcessState.
#pragma once

#include "desktop/companion.h"
#include "platform/platform.h"
#include "script/failure_reports.h"
#include "script/last_error.h"
#include "store/cache_store.h"

namespace ofc {

class ProcessState {
 public:
  ProcessState(const Flavour& flavour, const Platform& platform);

  const Flavour& flavour() const { return flavour_; }
  const Platform& platform() const { return platform_; }
  LastErrorText& lastError() { return lastError_; }
  ScriptMessageSink& messages() { return messages_; }
  CacheStore& store() { return store_; }
  // What the companion-program operations work with in this process: its platform and flavour,
  // the store's companion folder, and showNotice for questions.
  Companion companion();
  // NPAPI: true once, for the first CallBackReady object of the process.
  bool takeCallBackSlot();

 private:
  const Flavour flavour_;
  const Platform platform_;
  LastErrorText lastError_;
  ScriptMessageSink messages_;
  CacheStore store_;
  bool callBackTaken_ = false;
};

}  // namespace ofc
