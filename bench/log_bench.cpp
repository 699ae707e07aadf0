// What the diagnostic log costs a method call: getItem through each flavour's member table,
// answering an item (nothing to log) and missing one (a failed method: one line at level error),
// with the log off (no [log] section) and on. The rows that differ only in the level show the
// cost; a hit costs the same whatever the level, as does a miss with the log off.
//
// Names read BM_LogGetItem/<hit|miss>/<flavour>/<off|error>. Wall-clock timings.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "platform/code_pages.h"
#include "platform/fakes/recording_notices.h"
#include "script/control_members.h"
#include "script/npapi_members.h"
#include "script/npapi_methods.h"
#include "script/process_state.h"

namespace {

using ofc::bench::Journal;
using ofc::bench::PreparedFolder;
using ofc::bench::quietPlatform;

constexpr const char* kStoredKey = "stored";
constexpr const char* kMissingKey = "missing";

void switchLogOn(const std::string& folder, const ofc::Platform& platform, bool on) {
  if (on) platform.ini->writeString("log", "level", "error", folder + "ofcache.ini");
}

void controlGetItem(benchmark::State& state, bool hit, bool logOn) {
  PreparedFolder folder(Journal::Delete);
  if (!folder.error().empty()) return state.SkipWithError(folder.error().c_str());
  ofc::RecordingNotices notices;
  const ofc::Platform platform = quietPlatform(notices);
  switchLogOn(folder.path(), platform, logOn);
  ofc::ProcessState process(ofc::Flavour::activeX(), platform);
  ofc::ControlMethods control(process);
  process.store().setStoreFolderOverride(folder.path());
  control.setDoMain(u"bench.example");
  control.onWindowCreated();
  if (ofc::StampHeartbeat* heartbeat = control.heartbeat()) heartbeat->runCycleNow();
  control.setItem(ofc::utf8ToUtf16(kStoredKey), u"value", false);
  const ofc::ControlMember& getItem = *ofc::findControlMember("getItem");
  const ofc::ControlArgs args = {ofc::utf8ToUtf16(hit ? kStoredKey : kMissingKey), false};
  for (auto _ : state) benchmark::DoNotOptimize(getItem.call(control, args));
}

void npapiGetItem(benchmark::State& state, bool hit, bool logOn) {
  PreparedFolder folder(Journal::Delete);
  if (!folder.error().empty()) return state.SkipWithError(folder.error().c_str());
  ofc::RecordingNotices notices;
  const ofc::Platform platform = quietPlatform(notices);
  switchLogOn(folder.path(), platform, logOn);
  ofc::ProcessState process(ofc::Flavour::npapi(), platform);
  process.store().setStoreFolderOverride(folder.path());
  ofc::NpapiMethods object(process, "bench.example");
  ofc::ScriptValue result;
  object.invoke("setItem",
                {ofc::ScriptValue::makeString(kStoredKey), ofc::ScriptValue::makeString("value")},
                result);
  const ofc::NpapiMethods::Args args = {
      ofc::ScriptValue::makeString(hit ? kStoredKey : kMissingKey)};
  for (auto _ : state) {
    object.invoke("getItem", args, result);
    benchmark::DoNotOptimize(result);
    // A miss shows a message box each time; the recording must not grow without end.
    notices.take();
  }
}

// Registered before main runs, beside the item benchmarks of the same program.
const bool kRegistered = [] {
  for (const bool hit : {true, false}) {
    for (const bool logOn : {false, true}) {
      const auto name = [hit, logOn](const char* flavour) {
        return std::string("BM_LogGetItem/") + (hit ? "hit/" : "miss/") + flavour +
               (logOn ? "/error" : "/off");
      };
      benchmark::RegisterBenchmark(name("activex").c_str(), [hit, logOn](benchmark::State& state) {
        controlGetItem(state, hit, logOn);
      })->UseRealTime();
      benchmark::RegisterBenchmark(name("npapi").c_str(), [hit, logOn](benchmark::State& state) {
        npapiGetItem(state, hit, logOn);
      })->UseRealTime();
    }
  }
  return true;
}();

}  // namespace
