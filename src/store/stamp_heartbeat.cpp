/*
 * Runs one background thread that writes and refreshes the stamps of kept domains. keep and
 * release count each domain's open pages under mutex_, and the first keep of a domain raises
 * requested_ and wakes the worker. run waits in awaitCycle for a request or the period. It then
 * snapshots the domains with their steps, stamps each one outside the lock and stores each next
 * step back. Finally it raises cycles_, records covered_ and notifies progress_, which runCycleNow
 * and waitForCycleAfter block on.
 */
#include "store/stamp_heartbeat.h"

#include <chrono>
#include <utility>
#include <vector>

#include "store/page_store.h"
#include "store/retry.h"
#include "store/statements.h"

namespace ofc {

void StampHeartbeatDeleter::operator()(StampHeartbeat* heartbeat) const {
  delete heartbeat;
}

StampHeartbeat::StampHeartbeat(CacheStore& store)
    : store_(store), worker_([this](BackgroundWorker& worker) { run(worker); }) {}

StampHeartbeat::~StampHeartbeat() {
  worker_.stop();
}

void StampHeartbeat::keep(const std::string& domain) {
  bool added = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    KeptDomain& kept = domains_[domain];
    // Post-increment: added is true only when the count goes from 0 to 1, so a domain's second
    // page neither requests a cycle nor wakes the thread.
    added = kept.pages++ == 0;
    if (added) ++requested_;
  }
  if (added) worker_.wake();
}

void StampHeartbeat::release(const std::string& domain) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = domains_.find(domain);
  // Erasing at zero drops the step with the count, so a domain kept again later starts over at
  // Probe. Releasing an unkept domain changes nothing.
  if (found != domains_.end() && --found->second.pages <= 0) domains_.erase(found);
}

bool StampHeartbeat::keepsNone() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return domains_.empty();
}

bool StampHeartbeat::keeps(const std::string& domain) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return domains_.count(domain) != 0;
}

bool StampHeartbeat::awaitCycle(BackgroundWorker& worker) {
  using Steady = std::chrono::steady_clock;
  const Steady::time_point due = Steady::now() + std::chrono::milliseconds(kPeriodMs);
  for (;;) {
    if (worker.stopping()) return false;
    if (cyclePending()) return true;
    const Steady::time_point now = Steady::now();
    if (now >= due) return true;
    // A wake that asked for nothing (one a cycle already served) only shortens this wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count();
    // The cast truncates, and the extra millisecond keeps the wait from ending just short of due.
    // A false result from wait is treated as stopping.
    if (!worker.wait(static_cast<unsigned>(left) + 1)) return false;
  }
}

void StampHeartbeat::run(BackgroundWorker& worker) {
  while (awaitCycle(worker)) {
    std::vector<std::pair<std::string, Step>> visit;
    unsigned covers = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const auto& [domain, kept] : domains_) visit.emplace_back(domain, kept.step);
      // Read together with the snapshot: a request made after this point is not covered, so
      // cyclePending still sees it once this cycle ends.
      covers = requested_;
    }
    for (const auto& [domain, step] : visit) {
      const Step next = stampOnce(worker, domain, step);
      std::lock_guard<std::mutex> lock(mutex_);
      const auto found = domains_.find(domain);
      // Stored only while the domain is still kept; a domain released during its stamp is not
      // re-added.
      if (found != domains_.end()) found->second.step = next;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++cycles_;
      covered_ = covers;
    }
    progress_.notify_all();
  }
}

bool StampHeartbeat::cyclePending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requested_ != covered_;
}

StampHeartbeat::Step StampHeartbeat::stampOnce(BackgroundWorker& worker, const std::string& domain,
                                               Step step) {
  if (step == Step::Ended) return step;
  PageStore page = PageStore::background(store_, domain, [this, &worker](unsigned ms) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++pauses_;
    }
    return worker.wait(ms);
  });
  if (step == Step::Probe) {
    Lease lease = page.connect();
    if (!lease.ok()) {
      page.reportSqliteError(lease.openError());
      return Step::Ended;
    }
    const RowState state = queryRowState(page, lease, sql::stampExists(domain));
    if (state == RowState::Failed) {
      page.report(messages::kUniqueCheckLock);
      return Step::Ended;
    }
    step = state == RowState::Absent ? Step::Insert : Step::Refresh;
  }
  const std::string now = formatStamp(store_.platform().clock->now());
  const bool inserting = step == Step::Insert;
  const bool written = execWithRetry(
      page, inserting ? sql::stampInsert(now, domain) : sql::stampUpdate(now, domain));
  // A successful insert moves the domain to Refresh. A failed insert stays at Insert and is tried
  // again next cycle. An update stays at Refresh whatever its outcome.
  return inserting && written ? Step::Refresh : step;
}

unsigned StampHeartbeat::cyclesCompleted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cycles_;
}

unsigned StampHeartbeat::waitForCycleAfter(unsigned seen) {
  std::unique_lock<std::mutex> lock(mutex_);
  progress_.wait(lock, [&] { return cycles_ > seen; });
  return cycles_;
}

void StampHeartbeat::runCycleNow() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The request number is this call's ticket. The wait compares through a signed difference, so it
  // still ends correctly after the unsigned counters wrap.
  const unsigned request = ++requested_;
  lock.unlock();
  worker_.wake();
  lock.lock();
  // A cycle covers every request made before it listed the domains.
  progress_.wait(lock, [&] { return static_cast<int>(covered_ - request) >= 0; });
}

void StampHeartbeat::runNextCycleNow() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++requested_;
  }
  worker_.wake();
}

unsigned StampHeartbeat::pausesTaken() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pauses_;
}

}  // namespace ofc
