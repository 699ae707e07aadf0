// The stamp heartbeat of the ActiveX flavour: while a control of a domain is alive, its own
// thread writes the current time into the domain's stamp row at once and then every 180,000 ms,
// so that no start-up sweep takes the domain's session for ended. It reads the current domain
// afresh at each cycle and works on connections of its own. It stops with its owner: the
// destructor wakes it and joins its thread.
#pragma once

#include <condition_variable>
#include <mutex>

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

  // Cycles whose stamp statement has run so far.
  unsigned cyclesCompleted() const;
  // Waits until more than `seen` cycles have completed, or the heartbeat has ended (its first
  // probe failed); returns the number of completed cycles.
  unsigned waitForCycleAfter(unsigned seen);
  // Cuts the current pause short so that the next cycle runs now.
  void runNextCycleNow();

 private:
  void run(BackgroundWorker& worker);
  void cycleDone(bool ended);

  CacheStore& store_;
  mutable std::mutex mutex_;
  std::condition_variable progress_;
  unsigned cycles_ = 0;
  bool ended_ = false;
  BackgroundWorker worker_;  // last: the thread starts once everything above is ready
};

}  // namespace ofc
