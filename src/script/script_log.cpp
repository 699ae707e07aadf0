/*
 * Supports failure logging for script calls. A FailureWatch, made before a call, notes the
 * last-error set count when error logging is on. Its finish method logs the method, the page's
 * domain and the last-error text only when the call answered failure and the text was set since
 * then, most recently on this thread. isFailureAnswer decides failure, and logSiteRefusal records
 * pages the site-lock refuses.
 */
#include "script/script_log.h"

namespace ofc {

FailureWatch::FailureWatch(ProcessState& process, const PageStore& page)
    : process_(process),
      page_(page),
      watching_(process.store().log().enabled(LogLevel::Error)),
      setsBefore_(watching_ ? process.lastError().setCount() : 0) {}

void FailureWatch::finish(const char* method, bool answeredFailure) {
  if (!watching_ || !answeredFailure) return;
  LastErrorText& lastError = process_.lastError();
  // An unchanged count means the failure left no text of its own; a latest set from another
  // thread, such as the stamp heartbeat, is not blamed on this method.
  if (lastError.setCount() == setsBefore_ || !lastError.lastSetOnThisThread()) return;
  process_.store().log().methodFailed(page_.currentDomain(), method, lastError.peekUtf8());
}

bool isFailureAnswer(const ScriptValue& value) {
  switch (value.type) {
    case ScriptValue::Type::Bool:
      return !value.boolValue;
    case ScriptValue::Type::Int32:
      return value.intValue == 0;
    case ScriptValue::Type::String:
      return value.stringValue.empty();
    case ScriptValue::Type::Double:
      return value.doubleValue == 0;
    default:
      // Any other type, including void, counts as failure, as do false, 0, 0.0 and empty text.
      return true;
  }
}

void logSiteRefusal(CacheStore& store, const std::string& domain, const SiteVerdict& verdict) {
  if (verdict.allowed) return;
  DiagnosticLog& log = store.log();
  // The log is configured with the store folder first, since a refused page never activated the
  // store.
  log.configure(store.locateStoreFolder());
  // Without a host to name (a malformed list, an unreadable address) the refusal text says why.
  log.siteLockRefused(domain, verdict.refusedHost.empty() ? verdict.refusal : verdict.refusedHost);
}

}  // namespace ofc
