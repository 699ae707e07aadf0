#include "store/stamp_heartbeat.h"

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

void StampHeartbeat::run(BackgroundWorker& worker) {
  RowState state = RowState::Failed;
  {
    Lease lease = store_.connect();
    if (!lease.ok()) {
      store_.reportSqliteError(lease.openError());
    } else {
      state = queryRowState(store_, lease, sql::stampExists(store_.currentDomain()));
      if (state == RowState::Failed) store_.report(messages::kUniqueCheckLock);
    }
  }
  if (state == RowState::Failed) {
    cycleDone(true);
    return;
  }
  bool inserting = state == RowState::Absent;
  do {
    const std::string now = formatStamp(store_.platform().clock->now());
    const std::string domain = store_.currentDomain();
    const bool written = execWithRetry(
        store_, inserting ? sql::stampInsert(now, domain) : sql::stampUpdate(now, domain));
    if (inserting && written) inserting = false;
    cycleDone(false);
  } while (worker.wait(kPeriodMs));
}

void StampHeartbeat::cycleDone(bool ended) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended) {
      ended_ = true;
    } else {
      ++cycles_;
    }
  }
  progress_.notify_all();
}

unsigned StampHeartbeat::cyclesCompleted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cycles_;
}

unsigned StampHeartbeat::waitForCycleAfter(unsigned seen) {
  std::unique_lock<std::mutex> lock(mutex_);
  progress_.wait(lock, [&] { return cycles_ > seen || ended_; });
  return cycles_;
}

void StampHeartbeat::runNextCycleNow() {
  worker_.wake();
}

}  // namespace ofc
