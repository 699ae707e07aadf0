// What the method set writes to the diagnostic log: a method call that failed, with the message
// it left in the last-error text, and a page the site-lock refused. Both member tables take every
// call through FailureWatch, so no method reports on its own. While the log is off a watch reads
// nothing. Call on the page thread.
#pragma once

#include <cstdint>

#include "script/process_state.h"
#include "script/script_value.h"
#include "script/site_lock.h"
#include "store/page_store.h"

namespace ofc {

// Around one method call: a call that answered its failure value and, on this thread, replaced
// the last-error text, failed; the text says why. (The stamp heartbeat's own reports, on its
// thread, are not the call's.)
class FailureWatch {
 public:
  // page: the calling object's, whose domain the log line names.
  FailureWatch(ProcessState& process, const PageStore& page);
  void finish(const char* method, bool answeredFailure);

 private:
  ProcessState& process_;
  const PageStore& page_;
  const bool watching_;
  const uint64_t setsBefore_;
};

// The failure value of the NPAPI members: false, 0, empty text or nothing.
bool isFailureAnswer(const ScriptValue& value);

// Logs the refusal, at info, when the verdict refuses the page; reads the log's settings first, as
// a refused page activates nothing. domain: the object's DoMain as the store would keep it.
void logSiteRefusal(CacheStore& store, const std::string& domain, const SiteVerdict& verdict);

}  // namespace ofc
