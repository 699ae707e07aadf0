// Each item method against its policy floor: the connection work the flavour's connection policy
// asks of that method and nothing else — the update state read of the gate (ActiveX), an open
// and a close of the file for every step (ActiveX) or the one shared connection (NPAPI), and
// each step's statement text run once — next to the method as page script calls it. The ratio
// of the two rows is what the method layer and the store add on top of the policy.
//
// Names read BM_<method>/<flavour>/<floor|method>. Short values on the default rollback journal.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <functional>
#include <optional>
#include <string>

#include "bench_support.h"
#include "desktop/update_state.h"
#include "platform/code_pages.h"
#include "script/control_methods.h"
#include "script/npapi_methods.h"
#include "script/process_state.h"
#include "store/statements.h"

namespace ofc::bench {
namespace {

constexpr const char* kDomain = "bench.example";
constexpr const char* kSessionKey = "item";
constexpr const char* kLocalKey = "local";
constexpr int kSession = 1;
constexpr int kLocal = 0;

// The steps of the methods, as the policy runs them on raw SQLite.
class PolicyFloor {
 public:
  PolicyFloor(const Flavour& flavour, const std::string& folder)
      : flavour_(flavour), folder_(folder), path_(folder + "ofcache.db") {
    if (flavour_.sharedConnection) sqlite3_open(path_.c_str(), &shared_);
  }
  ~PolicyFloor() { sqlite3_close(shared_); }
  PolicyFloor(const PolicyFloor&) = delete;
  PolicyFloor& operator=(const PolicyFloor&) = delete;

  // checkhasext, then the short value.
  bool getItem() {
    gate();
    return query(sql::selectHasExt(flavour_, kSessionKey, false, kDomain, kSession)) &&
           query(sql::selectValue(flavour_, kSessionKey, false, kDomain, kSession));
  }
  // checkTimeout, checkhasext, the short value.
  bool getLocalItem() {
    gate();
    return query(sql::selectTimeout(kLocalKey, kDomain)) &&
           query(sql::selectHasExt(flavour_, kLocalKey, false, kDomain, kLocal)) &&
           query(sql::selectValue(flavour_, kLocalKey, false, kDomain, kLocal));
  }
  // getParent.
  bool containsKey() {
    gate();
    return query(sql::selectId(kSessionKey, false, kDomain, kSession));
  }
  // uniqueCheck, getParent, deleteExtRows, the update.
  bool setItem(const std::string& value) {
    gate();
    return query(sql::exists(flavour_, kSessionKey, false, kDomain, kSession)) &&
           query(sql::selectId(kSessionKey, false, kDomain, kSession)) &&
           exec(sql::deletePieces(1)) &&
           exec(sql::update(flavour_, value, 0, "2024-01-01 00:00:00", kSessionKey, false, kDomain,
                            kSession));
  }

 private:
  void gate() {
    if (flavour_.isActiveX()) {
      benchmark::DoNotOptimize(readUpdateState(*systemPlatform().ini, folder_));
    }
  }
  bool query(const std::string& sql) {
    return run([&](sqlite3* db) {
      char** table = nullptr;
      int rows = 0;
      int columns = 0;
      const int rc = sqlite3_get_table(db, sql.c_str(), &table, &rows, &columns, nullptr);
      sqlite3_free_table(table);
      return rc == SQLITE_OK;
    });
  }
  bool exec(const std::string& sql) {
    return run([&](sqlite3* db) {
      return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    });
  }
  // One step: on the shared connection, or on a connection opened and closed for it.
  bool run(const std::function<bool(sqlite3*)>& step) {
    if (shared_) return step(shared_);
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(path_.c_str(), &db) == SQLITE_OK && step(db);
    sqlite3_close(db);
    return ok;
  }

  const Flavour flavour_;
  const std::string folder_;
  const std::string path_;
  sqlite3* shared_ = nullptr;
};

// The same methods as page script calls them.
class Methods {
 public:
  Methods(const Flavour& flavour, const std::string& folder)
      : process_(flavour, quietPlatform(notices_)) {
    process_.store().setStoreFolderOverride(folder);
    if (flavour.isNpapi()) {
      object_.emplace(process_, kDomain);
    } else {
      control_.emplace(process_);
      control_->setDoMain(utf8ToUtf16(kDomain));
      control_->onWindowCreated();
      // The heartbeat stamps the domain at once; a call that met that write would wait out the
      // lock's retry pause, a cost of activation (activation_bench), not of the method.
      if (StampHeartbeat* heartbeat = control_->heartbeat()) heartbeat->runCycleNow();
    }
  }

  bool getItem() {
    if (control_) return !control_->getItem(u"item", false).empty();
    return !call("getItem", {ScriptValue::makeString(kSessionKey)}).stringValue.empty();
  }
  bool getLocalItem() {
    if (control_) return !control_->getLocalItem(u"local", false).empty();
    return !call("getLocalItem", {ScriptValue::makeString(kLocalKey)}).stringValue.empty();
  }
  bool containsKey() {
    if (control_) return control_->containsKey(u"item", false) == kAutomationTrue;
    return call("containsKey", {ScriptValue::makeString(kSessionKey)}).boolValue;
  }
  bool setItem(const std::string& value) {
    if (control_) return control_->setItem(u"item", utf8ToUtf16(value), false) == 1;
    return call("setItem", {ScriptValue::makeString(kSessionKey), ScriptValue::makeString(value)})
        .boolValue;
  }

 private:
  ScriptValue call(const std::string& name, const std::vector<ScriptValue>& args) {
    ScriptValue result;
    object_->invoke(name, args, result);
    return result;
  }

  RecordingNotices notices_;
  ProcessState process_;
  std::optional<ControlMethods> control_;
  std::optional<NpapiMethods> object_;
};

enum class Method { GetItem, GetLocalItem, ContainsKey, SetItem };

template <class Runner>
void measure(benchmark::State& state, const Flavour& flavour, Method method) {
  PreparedFolder folder(Journal::Delete);
  if (!folder.error().empty()) {
    state.SkipWithError(folder.error().c_str());
    return;
  }
  {
    // The items every method finds, written as the control writes them.
    Methods seed(Flavour::activeX(), folder.path());
    if (!seed.setItem("value")) {
      state.SkipWithError("cannot seed the store");
      return;
    }
  }
  sqlite3* db = nullptr;
  sqlite3_open((folder.path() + "ofcache.db").c_str(), &db);
  // A stamp in the future stays fresh: no activation takes the session for ended.
  sqlite3_exec(db,
               "insert into offline_cache(value,key,domain,timeout,issession) "
               "values('kept','local','bench.example','2999-01-01 00:00:00',0);"
               "insert into domain_stamp(domain,timestamp) "
               "values('bench.example','2999-01-01 00:00:00')",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);

  Runner runner(flavour, folder.path());
  const std::string values[] = {"value one", "value two"};
  size_t calls = 0;
  for (auto _ : state) {
    bool ok = false;
    switch (method) {
      case Method::GetItem:
        ok = runner.getItem();
        break;
      case Method::GetLocalItem:
        ok = runner.getLocalItem();
        break;
      case Method::ContainsKey:
        ok = runner.containsKey();
        break;
      case Method::SetItem:
        ok = runner.setItem(values[calls % 2]);
        break;
    }
    ++calls;
    if (!ok) {
      state.SkipWithError("a call failed");
      break;
    }
  }
}

void registerAll() {
  const std::pair<Method, const char*> methods[] = {{Method::GetItem, "getItem"},
                                                    {Method::GetLocalItem, "getLocalItem"},
                                                    {Method::ContainsKey, "containsKey"},
                                                    {Method::SetItem, "setItem"}};
  const std::pair<Flavour, const char*> flavours[] = {{Flavour::activeX(), "activex"},
                                                      {Flavour::npapi(), "npapi"}};
  for (const auto& [method, methodName] : methods) {
    for (const auto& [flavour, flavourName] : flavours) {
      const std::string stem = std::string("BM_") + methodName + "/" + flavourName + "/";
      const auto add = [&](const std::string& name, auto run) {
        benchmark::RegisterBenchmark((stem + name).c_str(),
                                     [flavour = flavour, method = method,
                                      run](benchmark::State& s) { run(s, flavour, method); })
            ->UseRealTime()
            ->MinTime(0.2)
            ->Unit(benchmark::kMicrosecond);
      };
      add("floor", measure<PolicyFloor>);
      add("method", measure<Methods>);
    }
  }
}

const bool registered = (registerAll(), true);

}  // namespace
}  // namespace ofc::bench
