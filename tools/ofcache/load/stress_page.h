// One plug-in object used the way page script uses it, in either flavour, for the stress and
// crash commands: items set, read, removed and cleared through the method set, with the
// last-error text read (and cleared) after a call. Values are UTF-8 text.
#pragma once

#include <memory>
#include <string>

#include "platform/fakes/recording_notices.h"
#include "platform/fakes/recording_output.h"
#include "script/process_state.h"
#include "store/item_ref.h"

namespace ofc {

class StressPage {
 public:
  virtual ~StressPage() = default;
  // Local items are written with lifetime 0 (99 years).
  virtual bool set(const ItemRef& item, const std::string& value) = 0;
  virtual std::string get(const ItemRef& item) = 0;
  virtual bool remove(const ItemRef& item) = 0;
  virtual bool clear(bool bGlobal, Scope scope) = 0;
  // The last-error text, emptied.
  virtual std::string takeLastError() = 0;
};

// The object's library: its process-wide state on the system's platform with message boxes and
// diagnostic lines recorded, and the store in `storeFolder`.
class StressLibrary {
 public:
  StressLibrary(FlavourKind flavour, const std::string& storeFolder);
  ProcessState& process() { return *process_; }
  // Drops what the calls so far recorded (message boxes, each answered OK, and diagnostic
  // lines), so that a long run does not keep them.
  void drain();

 private:
  RecordingNotices notices_;
  RecordingOutput output_;
  RecordingOutput errors_;
  std::unique_ptr<ProcessState> process_;
};

// A control whose window was created with DoMain = domain (its stamp heartbeat runs), or a
// scriptable object with that DoMain parameter.
std::unique_ptr<StressPage> openStressPage(StressLibrary& library, const std::string& domain);

}  // namespace ofc
