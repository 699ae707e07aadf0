// The cost of activation (a control's window creation, a scriptable object's construction)
// against the number of live local items of the page's domain. The domain's stamp is stale, so
// the start-up sweep lists the domain's items and judges the expiry of each from that listing:
// the page waits for all of it before its first call. The goal: a few microseconds per live item
// (items_per_second well above 330,000).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <optional>
#include <string>

#include "bench_support.h"
#include "platform/code_pages.h"
#include "script/control_methods.h"
#include "script/npapi_methods.h"
#include "script/process_state.h"

namespace ofc::bench {
namespace {

constexpr const char* kDomain = "bench.example";

// Live local items of the domain, written past the store in one transaction.
bool seedLiveItems(const std::string& folder, int64_t count) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open((folder + "ofcache.db").c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, "begin", nullptr, nullptr, nullptr) == SQLITE_OK;
  for (int64_t i = 0; ok && i < count; ++i) {
    const std::string sql =
        "insert into offline_cache(value,key,domain,timeout,issession) values('v','k" +
        std::to_string(i) + "','" + kDomain + "','2999-01-01 00:00:00',0)";
    ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ok = ok && sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

bool forgetStamps(const std::string& folder) {
  sqlite3* db = nullptr;
  const bool ok =
      sqlite3_open((folder + "ofcache.db").c_str(), &db) == SQLITE_OK &&
      sqlite3_exec(db, "delete from domain_stamp", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

void activation(benchmark::State& state, FlavourKind flavour) {
  PreparedFolder folder(Journal::Delete);
  if (!folder.error().empty() || !seedLiveItems(folder.path(), state.range(0))) {
    state.SkipWithError("cannot prepare the store");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    if (!forgetStamps(folder.path())) {
      state.SkipWithError("cannot make the stamp stale");
      break;
    }
    RecordingNotices notices;
    ProcessState process(flavour == FlavourKind::Npapi ? Flavour::npapi() : Flavour::activeX(),
                         quietPlatform(notices));
    process.store().setStoreFolderOverride(folder.path());
    std::optional<ControlMethods> control;
    std::optional<NpapiMethods> object;
    if (flavour == FlavourKind::ActiveX) {
      control.emplace(process);
      control->setDoMain(utf8ToUtf16(kDomain));
    }
    state.ResumeTiming();
    if (flavour == FlavourKind::ActiveX) {
      control->onWindowCreated();
    } else {
      object.emplace(process, kDomain);
    }
    state.PauseTiming();
    // The control's heartbeat and the object's connection end outside the measured time.
    control.reset();
    object.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void registerAll() {
  for (const auto& [flavour, name] :
       {std::pair{FlavourKind::ActiveX, "activex"}, std::pair{FlavourKind::Npapi, "npapi"}}) {
    benchmark::RegisterBenchmark(
        (std::string("BM_Activate/") + name).c_str(),
        [flavour = flavour](benchmark::State& state) { activation(state, flavour); })
        ->Arg(100)
        ->Arg(1000)
        ->Arg(10000)
        ->Iterations(3)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
}

// Registered before main runs, beside the item benchmarks of the same program.
const bool registered = (registerAll(), true);

}  // namespace
}  // namespace ofc::bench
