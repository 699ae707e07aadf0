// A background thread that its owner can stop at any moment: stop() (or the destructor) wakes a
// pacing wait at once and joins the thread, so no worker runs on once its owner, or the library
// holding its code, is gone. wake() cuts the current pacing wait short.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace ofc {

class BackgroundWorker {
 public:
  // The body runs on the new thread; it paces itself with wait() and returns when wait() says
  // the worker is stopping.
  explicit BackgroundWorker(std::function<void(BackgroundWorker&)> body);
  ~BackgroundWorker();
  BackgroundWorker(const BackgroundWorker&) = delete;
  BackgroundWorker& operator=(const BackgroundWorker&) = delete;

  // Waits up to ms milliseconds, or until woken; false when the worker is stopping.
  bool wait(unsigned ms);
  void wake();
  void stop();
  // Whether stop() has been asked for.
  bool stopping();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  bool woken_ = false;
  std::thread thread_;
};

}  // namespace ofc
