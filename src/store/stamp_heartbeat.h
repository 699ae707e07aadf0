// The stamp heartbeat: one thread per loaded library that keeps the stamps of the domains whose
// pages are open in this process fresh, so that no start-up sweep takes such a domain's session
// for ended. A domain's stamp is written as soon as the domain is kept, and every kept domain's
// stamp is refreshed every 180,000 ms. Its statements take their turn on the file like the page
// thread's (CacheStore::takeTurn), on connections of its own; its retry pauses end at once when
// it stops, so that stopping it never waits out another process's lock.
//
// A domain's keeping begins by probing for its row: present, each cycle updates it; absent, the
// next cycle inserts it (until an insert succeeds). A probe that fails ends that domain's keeping,
// reported as the store reports a failed existence test (ActiveX: the last-error text; no
// message box from this thread in the NPAPI flavour).
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "platform/background_worker.h"
#include "store/cache_store.h"

namespace ofc {

class StampHeartbeat {
 public:
  static constexpr unsigned kPeriodMs = 180000;

  explicit StampHeartbeat(CacheStore& store);
  ~StampHeartbeat();
  StampHeartbeat(const StampHeartbeat&) = delete;
  StampHeartbeat& operator=(const StampHeartbeat&) = delete;

  // A page of the domain opens or closes; keeping a domain that was not kept wakes the thread.
  void keep(const std::string& domain);
  void release(const std::string& domain);
  bool keepsNone() const;
  bool keeps(const std::string& domain) const;

  // Cycles run so far (a cycle visits every kept domain).
  unsigned cyclesCompleted() const;
  // Waits until more than `seen` cycles have completed; returns the number of completed cycles.
  unsigned waitForCycleAfter(unsigned seen);
  // Runs a cycle now and waits until it has visited every domain kept at this call.
  void runCycleNow();
  // Asks for a cycle now, without waiting for it.
  void runNextCycleNow();
  // Retry pauses the heartbeat's statements have taken.
  unsigned pausesTaken() const;

 private:
  enum class Step { Probe, Insert, Refresh, Ended };
  struct KeptDomain {
    int pages = 0;
    Step step = Step::Probe;
  };

  void run(BackgroundWorker& worker);
  // Waits until a cycle is due (asked for, or a period after the last) or the worker stops;
  // false when it stops.
  bool awaitCycle(BackgroundWorker& worker);
  // Whether a cycle was asked for (a new domain, runCycleNow) that none has run for yet.
  bool cyclePending() const;
  Step stampOnce(BackgroundWorker& worker, const std::string& domain, Step step);

  CacheStore& store_;
  mutable std::mutex mutex_;
  std::condition_variable progress_;
  std::map<std::string, KeptDomain> domains_;
  unsigned cycles_ = 0;
  unsigned pauses_ = 0;
  unsigned requested_ = 0;   // cycles asked for, counted
  unsigned covered_ = 0;     // the requests the last completed cycle covered
  BackgroundWorker worker_;  // last: the thread starts once everything above is ready
};

}  // namespace ofc
