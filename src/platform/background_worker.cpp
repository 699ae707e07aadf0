/*
 * Runs a body on its own thread, pacing it through one condition variable and a mutex that guards
 * the stopping and woken flags. wait returns early on either flag and clears woken, so one wake
 * cuts one wait short, even if it comes first. stop sets stopping, wakes every waiter and joins.
 */
#include "platform/background_worker.h"

#include <chrono>
#include <utility>

namespace ofc {

// thread_ is declared last, so the mutex and flags exist before the body starts.
BackgroundWorker::BackgroundWorker(std::function<void(BackgroundWorker&)> body)
    : thread_([this, body = std::move(body)] { body(*this); }) {}

BackgroundWorker::~BackgroundWorker() {
  stop();
}

bool BackgroundWorker::wait(unsigned ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_ || woken_; });
  woken_ = false;
  return !stopping_;
}

void BackgroundWorker::wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    woken_ = true;
  }
  changed_.notify_all();
}

bool BackgroundWorker::stopping() {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopping_;
}

void BackgroundWorker::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

}  // namespace ofc
