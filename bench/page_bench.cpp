// What a page feels of the store's own thread: the first call right after activation (while the
// stamp heartbeat writes the domain's first stamp) against the same call on a warm object, and
// closing the last object while another process holds the store's write lock (the heartbeat
// waiting on it). Goals: the first call within twice the warm one; a close under 10 ms.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <thread>

#include "bench_support.h"
#include "platform/code_pages.h"
#include "script/control_methods.h"
#include "script/npapi_methods.h"
#include "script/process_state.h"

namespace ofc::bench {
namespace {

constexpr const char* kDomain = "bench.example";

// One page's plug-in object of either flavour.
class BenchPage {
 public:
  BenchPage(ProcessState& process, FlavourKind flavour) {
    if (flavour == FlavourKind::ActiveX) {
      control_.emplace(process);
      control_->RunPlugin(utf8ToUtf16(kDomain));
    } else {
      object_.emplace(process, kDomain);
    }
  }
  bool read() {
    if (control_) return !control_->getItem(u"k", false).empty();
    ScriptValue result;
    object_->invoke("getItem", {ScriptValue::makeString("k")}, result);
    return result.isString() && !result.stringValue.empty();
  }
  void write() {
    if (control_) {
      control_->setItem(u"k", u"v", false);
      return;
    }
    ScriptValue result;
    object_->invoke("setItem", {ScriptValue::makeString("k"), ScriptValue::makeString("v")},
                    result);
  }

 private:
  std::optional<ControlMethods> control_;
  std::optional<NpapiMethods> object_;
};

// A browser process with one page open on the prepared store.
class BenchProcess {
 public:
  BenchProcess(FlavourKind flavour, Notices& notices, const std::string& folder) {
    process_.emplace(flavour == FlavourKind::Npapi ? Flavour::npapi() : Flavour::activeX(),
                     quietPlatform(notices));
    process_->store().setStoreFolderOverride(folder);
    page_.emplace(*process_, flavour);
  }
  BenchPage& page() { return *page_; }
  StampHeartbeat* heartbeat() { return process_->store().heartbeat(); }
  void closePage() { page_.reset(); }

 private:
  std::optional<ProcessState> process_;
  std::optional<BenchPage> page_;
};

// first: the call right after the object's activation; otherwise on an object whose heartbeat
// has long written its stamp. The item read is there either way.
void firstCall(benchmark::State& state, FlavourKind flavour, bool first) {
  PreparedFolder folder(Journal::Delete);
  if (!folder.error().empty()) {
    state.SkipWithError("cannot prepare the store");
    return;
  }
  RecordingNotices notices;
  BenchProcess(flavour, notices, folder.path()).page().write();
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<BenchProcess> process;
    process.emplace(flavour, notices, folder.path());
    if (!first) {
      process->page().read();
      process->heartbeat()->runCycleNow();
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(process->page().read());
    state.PauseTiming();
    process.reset();
    state.ResumeTiming();
  }
}

// Another process (here another connection, which takes no turn of ours) holds the write lock;
// the heartbeat is in its retry pause on it when the last object closes.
void closeUnderLock(benchmark::State& state, FlavourKind flavour) {
  PreparedFolder folder(Journal::Delete);
  if (!folder.error().empty()) {
    state.SkipWithError("cannot prepare the store");
    return;
  }
  RecordingNotices notices;
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<BenchProcess> process;
    process.emplace(flavour, notices, folder.path());
    StampHeartbeat* heartbeat = process->heartbeat();
    heartbeat->runCycleNow();
    sqlite3* holder = nullptr;
    if (sqlite3_open((folder.path() + "ofcache.db").c_str(), &holder) != SQLITE_OK ||
        sqlite3_exec(holder, "begin exclusive", nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_close(holder);
      state.SkipWithError("cannot hold the lock");
      break;
    }
    heartbeat->runNextCycleNow();
    while (heartbeat->pausesTaken() == 0) std::this_thread::yield();
    state.ResumeTiming();
    process->closePage();
    state.PauseTiming();
    sqlite3_exec(holder, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    process.reset();
    state.ResumeTiming();
  }
}

void registerAll() {
  for (const auto& [flavour, name] :
       {std::pair{FlavourKind::ActiveX, "activex"}, std::pair{FlavourKind::Npapi, "npapi"}}) {
    for (const bool first : {true, false}) {
      benchmark::RegisterBenchmark(
          (std::string("BM_CallAfterActivation/") + name + (first ? "/first" : "/warm")).c_str(),
          [flavour = flavour, first](benchmark::State& state) { firstCall(state, flavour, first); })
          ->Iterations(30)
          ->UseRealTime()
          ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark(
        (std::string("BM_CloseWhileAnotherProcessHoldsTheLock/") + name).c_str(),
        [flavour = flavour](benchmark::State& state) { closeUnderLock(state, flavour); })
        ->Iterations(10)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
}

// Registered before main runs, beside the other benchmarks of the same program.
const bool registered = (registerAll(), true);

}  // namespace
}  // namespace ofc::bench
