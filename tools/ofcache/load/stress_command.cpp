/*
 * Implements four commands of the same program: `stress` and `crash` each prepare a fresh store
 * and then run copies of this program (`stress-worker`, `crash-writer`) as child processes. Each
 * stress worker drives a StressPage on its own stamped domain plus four shared items, tracks in
 * Expected what each of its own items may hold, and writes a JSON report; the parent merges the
 * reports, prints latencies and failure texts, then checks the file against every report and
 * against storeDefects. The crash parent repeatedly kills a writer after a random delay, reads the
 * seqs it acknowledged, and checks each crash key holds an acknowledged seq or the one in flight.
 * runStressCommand parses and checks the options before dispatching.
 */
#include "stress_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "ofcache/inspect/store_check.h"
#include "ofcache/inspect/store_contents.h"
#include "ofcache/session/command_status.h"
#include "ofcache/session/prepared_folder.h"
#include "platform/platform.h"
#include "script/value_text.h"
#include "store/connection.h"
#include "stress_page.h"
#include "stress_values.h"

namespace ofc {

namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

constexpr int kOwnKeys = 8;  // the first half session items, the second local items
constexpr int kSharedKeys = 4;
// A write with seq goes to key seq % 4, so consecutive seqs take turns over c0 to c3.
constexpr int kCrashKeys = 4;
constexpr const char* kCrashDomain = "crash.stress";

// The text an item's stored value stands for, as UTF-8, read in either form as the plug-ins
// read it; nothing when the item is not stored.
std::optional<std::string> storedText(Connection& connection, const std::string& key,
                                      const std::string& domain, Scope scope) {
  // The value is read the way the plug-ins read it, whatever form it was stored in, and returned
  // as UTF-8 for readStressValue.
  const std::optional<ItemValue> value = storedValue(connection, key, domain, scope);
  if (!value) return std::nullopt;
  return utf16ToUtf8(textOfValue(systemCodePages(), *value, kAnsiCodePage));
}

// --name value pairs; a name given twice keeps the last value.
using Options = std::map<std::string, std::string>;

enum class OptionKind { Text, Number, Flavour, Flavours };

// The options each command takes. A number is a whole number of 0 or more; the rest of a
// command line is a usage error, never a silent default.
const std::map<std::string, std::map<std::string, OptionKind>>& commandOptions() {
  using K = OptionKind;
  // The table also lists the commands: runStressCommand refuses a name that is no key of it.
  static const std::map<std::string, std::map<std::string, OptionKind>> table = {
      {"stress",
       {{"store", K::Text},
        {"processes", K::Number},
        {"seconds", K::Number},
        {"seed", K::Number},
        {"flavours", K::Flavours},
        {"pause-ms", K::Number}}},
      {"stress-worker",
       {{"store", K::Text},
        {"flavour", K::Flavour},
        {"id", K::Number},
        {"ms", K::Number},
        {"seed", K::Number},
        {"pause-ms", K::Number},
        {"report", K::Text}}},
      {"crash",
       {{"store", K::Text},
        {"kills", K::Number},
        {"flavour", K::Flavour},
        {"seed", K::Number},
        {"max-ms", K::Number}}},
      {"crash-writer",
       {{"store", K::Text}, {"flavour", K::Flavour}, {"start", K::Number}, {"acks", K::Text}}},
  };
  return table;
}

bool fitsKind(OptionKind kind, const std::string& value) {
  switch (kind) {
    case OptionKind::Text:
      return true;
    case OptionKind::Number:
      // At most 18 digits stays below the 19-digit limit of long long, so std::stoll in number
      // cannot overflow; "999999999999999999" still fits.
      return !value.empty() && value.size() <= 18 &&
             value.find_first_not_of("0123456789") == std::string::npos;
    case OptionKind::Flavour:
      return value == "activex" || value == "npapi";
    case OptionKind::Flavours:
      return value == "mixed" || value == "activex" || value == "npapi";
  }
  return false;
}

bool parseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error) {
  // arguments[0] is a command of the table; runStressCommand checks this before calling.
  const auto& known = commandOptions().at(arguments[0]);
  for (size_t i = 1; i < arguments.size(); i += 2) {
    // Names sit at the odd positions and values at the even ones; a trailing "--seed" with no
    // value is an error, while a value beginning with "--" is accepted as a value.
    if (arguments[i].rfind("--", 0) != 0 || i + 1 >= arguments.size()) {
      error = "expected --name value, not " + arguments[i];
      return false;
    }
    const std::string name = arguments[i].substr(2);
    const auto kind = known.find(name);
    if (kind == known.end()) {
      error = arguments[0] + " takes no " + arguments[i];
      return false;
    }
    if (!fitsKind(kind->second, arguments[i + 1])) {
      error = "bad value for " + arguments[i] + ": " + arguments[i + 1];
      return false;
    }
    options[name] = arguments[i + 1];
  }
  return true;
}

std::string option(const Options& options, const std::string& name, const std::string& fallback) {
  const auto found = options.find(name);
  return found == options.end() ? fallback : found->second;
}

// Options are checked when parsed: a number given is a whole number that fits.
long long number(const Options& options, const std::string& name, long long fallback) {
  const auto found = options.find(name);
  return found == options.end() ? fallback : std::stoll(found->second);
}

FlavourKind flavourNamed(const std::string& name) {
  // Any name but "npapi" gives ActiveX; parsing lets only "activex" and "npapi" through.
  return name == "npapi" ? FlavourKind::Npapi : FlavourKind::ActiveX;
}

const char* flavourName(FlavourKind flavour) {
  return flavour == FlavourKind::Npapi ? "npapi" : "activex";
}

std::string withSeparator(const std::string& folder) {
  // The separator is added so that store + "ofcache.db" is a path; an empty folder is left empty.
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') {
    return folder + kPathSeparator;
  }
  return folder;
}

// A fresh store: ofcache.db prepared in the folder, which must not hold one yet.
bool prepareStore(const std::string& folder) {
  std::string error;
  if (prepareDatabase(folder, error)) return true;
  std::fprintf(stderr, "ofcache: %s\n", error.c_str());
  return false;
}

std::string nowStamp() {
  return formatStamp(systemPlatform().clock->now());
}

bool writeStamps(Connection& connection, const std::vector<std::string>& domains) {
  for (const std::string& domain : domains) {
    // Every domain gets the current stamp; the first insert that fails stops the rest and is
    // reported.
    if (connection.exec("insert into domain_stamp(timestamp,domain) values('" + nowStamp() + "','" +
                        domain + "')") != 0) {
      std::fprintf(stderr, "ofcache: cannot stamp %s: %s\n", domain.c_str(),
                   connection.errorMessage().c_str());
      return false;
    }
  }
  return true;
}

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The whole last-error text is compared with a fixed set; a text differing in any byte does not
// count as a lock.
bool isLockMessage(const std::string& error) {
  return error == "数据库锁定" || error == "stilllock" || error == "数据库锁定lock" ||
         error == "仍然lock" || error == "getParent lock" || error == "database is locked";
}

// A write whose transaction ran out of its budget says so with these.
bool isBudgetMessage(const std::string& error) {
  // The budget texts are the lock texts plus two further texts the plug-ins give.
  return isLockMessage(error) || error == "执行操作失败" || error == "更新操作失败";
}

// What one process may find in one of its own items: one of these writes, or nothing.
struct Expected {
  // Every name a write may have left stored; absent also allows the item to be missing. Example:
  // an acknowledged set of A gives {A} and not absent; a failed set of B after it gives {A, B},
  // still not absent.
  std::set<std::string> names;
  bool absent = true;
};

// The writes and reads of one worker process, and what it learnt.
class StressWorker {
 public:
  StressWorker(StressPage& page, StressLibrary& library, int id, unsigned seed)
      : page_(page), library_(library), tag_("w" + std::to_string(id)), random_(seed) {
    // One Expected per own key, each starting absent with no names.
    for (int i = 0; i < kOwnKeys; ++i) own_.emplace_back();
  }

  // Calls one after the other for that long, each after a pause of up to pauseMs, as pages
  // between their calls.
  void run(double seconds, int pauseMs) {
    // The end is fixed once; the last step may start just before it and run past it.
    const Clock::time_point end =
        Clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    while (Clock::now() < end) {
      // pick(pauseMs + 1) draws 0 to pauseMs inclusive.
      if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pick(pauseMs + 1)));
      step();
      library_.drain();
    }
  }

  // stressParent and checkStressStore read this layout: "own" indexed by key, and the shared maps
  // keyed by the key number as text.
  Json report() const {
    Json json;
    Json methods = Json::object();
    for (const auto& [name, stats] : stats_) {
      methods[name] = {{"ms", stats.ms}, {"failures", stats.failures}};
    }
    json["methods"] = methods;
    json["wrongReads"] = wrongReads_;
    json["errors"] = errors_;
    json["wrongReadSamples"] = wrongSamples_;
    json["failureTexts"] = failureTexts_;
    Json own = Json::array();
    for (const Expected& expected : own_) {
      own.push_back({{"names", expected.names}, {"absent", expected.absent}});
    }
    json["own"] = own;
    json["sharedAcked"] = sharedAcked_;
    json["sharedAttempted"] = sharedAttempted_;
    return json;
  }

  static ItemRef ownItem(int key) {
    // Keys below kOwnKeys / 2 are session items: k0 to k3 session, k4 to k7 local.
    return {"k" + std::to_string(key), false, key < kOwnKeys / 2 ? Scope::Session : Scope::Local};
  }
  static ItemRef sharedItem(int key) {
    // Every worker uses the same four shared names; the checker looks them up under domain "".
    return {"shared" + std::to_string(key), true, Scope::Session};
  }

 private:
  struct Stats {
    std::vector<double> ms;
    int failures = 0;
  };

  // Draws 0 to count - 1; count must be at least 1.
  int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

  std::string nextValue(std::string& name) {
    // Half the values are short (20 to 199 bytes), half long (300 to 11999 bytes).
    const size_t length =
        pick(2) == 0 ? 20 + static_cast<size_t>(pick(180)) : 300 + static_cast<size_t>(pick(11700));
    // seq is incremented first, so a worker's first name carries seq 1; tag and seq together make
    // each name unique across workers.
    const StressStamp stamp{tag_, ++seq_};
    name = stressName(stamp);
    return stressValue(tag_, stamp.seq, length);
  }

  // Runs one call, timing it; a false result counts as a failure with its last-error text.
  template <class Call>
  auto timed(const std::string& method, Call call) {
    // The time is recorded whether or not the call succeeds; the result is handed back unchanged.
    const Clock::time_point start = Clock::now();
    auto result = call();
    stats_[method].ms.push_back(millisecondsSince(start));
    return result;
  }

  void failed(const std::string& method) { failed(method, page_.takeLastError()); }
  // A call that ran out of its budget (other processes kept the lock) is counted; one that
  // failed for any other reason is an error.
  void failed(const std::string& method, const std::string& error) {
    // Budget failures are counted per method and only shown; any other failure goes to errors_,
    // which fails the run.
    if (isBudgetMessage(error)) {
      ++stats_[method].failures;
    } else {
      ++errors_;
    }
    // Only the first 20 failure texts are kept for the report.
    if (failureTexts_.size() < 20) failureTexts_.push_back(method + ": " + error);
  }

  void wrongRead(const std::string& what) {
    ++wrongReads_;
    if (wrongSamples_.size() < 10) wrongSamples_.push_back(what);
  }

  void step() {
    // Of 100 rolls: 30 set, 30 get, 8 remove, 2 clear, 15 setShared, 15 getShared.
    const int roll = pick(100);
    if (roll < 30) {
      setOwn();
    } else if (roll < 60) {
      getOwn();
    } else if (roll < 68) {
      removeOwn();
    } else if (roll < 70) {
      clearOwn();
    } else if (roll < 85) {
      setShared();
    } else {
      getShared();
    }
  }

  void setOwn() {
    const int key = pick(kOwnKeys);
    std::string name;
    const std::string value = nextValue(name);
    Expected& expected = own_[key];
    // An acknowledged set leaves only its name possible; a failed one may still have landed, so
    // its name joins the older names and absent is kept.
    if (timed("set", [&] { return page_.set(ownItem(key), value); })) {
      expected = Expected{{name}, false};
    } else {
      expected.names.insert(name);
      failed("set");
    }
  }

  void getOwn() {
    const int key = pick(kOwnKeys);
    const std::string text = timed("get", [&] { return page_.get(ownItem(key)); });
    const std::string error = page_.takeLastError();
    Expected& expected = own_[key];
    // An empty text is read as missing; when missing was allowed, the read shows nothing is stored
    // and the older names are dropped.
    if (text.empty()) {
      if (expected.absent) {
        expected = Expected{};
      } else if (isLockMessage(error)) {
        failed("get");
      } else {
        wrongRead("k" + std::to_string(key) + " read as missing: " + error);
      }
      return;
    }
    const std::optional<StressStamp> stamp = readStressValue(text);
    // A text that is no stress value, or one this key never wrote, is a wrong read; Expected is
    // left as it was.
    if (!stamp || expected.names.count(stressName(*stamp)) == 0) {
      wrongRead("k" + std::to_string(key) + " read " + std::to_string(text.size()) +
                " bytes: " + text.substr(0, 40));
      return;
    }
    // A good read narrows Expected to the name seen. Example: {A, B} with absent allowed, read B,
    // gives {B} and not absent.
    expected = Expected{{stressName(*stamp)}, false};
  }

  void removeOwn() {
    const int key = pick(kOwnKeys);
    Expected& expected = own_[key];
    if (timed("remove", [&] { return page_.remove(ownItem(key)); })) {
      expected = Expected{};
      return;
    }
    // The plug-in refuses to remove a local item that is not there; that is no failure.
    const std::string error = page_.takeLastError();
    // Only when the item is known missing with no name possible is this exact text taken as no
    // failure.
    if (expected.absent && expected.names.empty() && error == "查询表项不存在。") return;
    // A failed remove may still have removed the item, so missing becomes possible while the names
    // stay.
    expected.absent = true;
    failed("remove", error);
  }

  void clearOwn() {
    const Scope scope = pick(2) == 0 ? Scope::Session : Scope::Local;
    // A clear that succeeds empties every own key of its scope; one that fails makes each of them
    // possibly missing.
    const bool cleared = timed("clear", [&] { return page_.clear(false, scope); });
    if (!cleared) failed("clear");
    for (int key = 0; key < kOwnKeys; ++key) {
      if (ownItem(key).scope != scope) continue;
      if (cleared) {
        own_[key] = Expected{};
      } else {
        own_[key].absent = true;
      }
    }
  }

  void setShared() {
    const int key = pick(kSharedKeys);
    std::string name;
    const std::string value = nextValue(name);
    if (timed("setShared", [&] { return page_.set(sharedItem(key), value); })) {
      // Names are kept per shared key; the checker merges every worker's acknowledged and
      // attempted names.
      sharedAcked_[std::to_string(key)].push_back(name);
    } else {
      sharedAttempted_[std::to_string(key)].push_back(name);
      failed("setShared");
    }
  }

  void getShared() {
    const int key = pick(kSharedKeys);
    const std::string text = timed("getShared", [&] { return page_.get(sharedItem(key)); });
    const std::string error = page_.takeLastError();
    // For an empty shared read, the same not-found text passes silently, a lock counts as a budget
    // failure, and anything else is a wrong read.
    if (text.empty()) {
      // Nobody may have written it yet; anything else but a lock is a wrong read.
      if (isLockMessage(error)) {
        failed("getShared");
      } else if (error != "查询表项不存在。") {
        wrongRead("shared" + std::to_string(key) + " read as empty: " + error);
      }
      return;
    }
    // Another worker may have written the shared item last, so only its form is checked, not its
    // name.
    if (!readStressValue(text)) {
      wrongRead("shared" + std::to_string(key) + " read " + std::to_string(text.size()) +
                " bytes: " + text.substr(0, 40));
    }
  }

  StressPage& page_;
  StressLibrary& library_;
  const std::string tag_;
  std::mt19937 random_;
  uint64_t seq_ = 0;
  std::vector<Expected> own_;
  std::map<std::string, Stats> stats_;
  std::map<std::string, std::vector<std::string>> sharedAcked_;
  std::map<std::string, std::vector<std::string>> sharedAttempted_;
  int wrongReads_ = 0;
  int errors_ = 0;
  std::vector<std::string> wrongSamples_;
  std::vector<std::string> failureTexts_;
};

// The same name stressParent stamps for this id, so each worker's page opens on a stamped domain.
std::string workerDomain(int id) {
  return "w" + std::to_string(id) + ".stress";
}

int stressWorker(const Options& options) {
  const std::string store = option(options, "store", "");
  const int id = static_cast<int>(number(options, "id", 0));
  StressLibrary library(flavourNamed(option(options, "flavour", "activex")), store);
  Json report;
  {
    // The page and the worker end inside this block, before the report file is written.
    std::unique_ptr<StressPage> page = openStressPage(library, workerDomain(id));
    StressWorker worker(*page, library, id, static_cast<unsigned>(number(options, "seed", 1)));
    worker.run(static_cast<double>(number(options, "ms", 1000)) / 1000,
               static_cast<int>(number(options, "pause-ms", 0)));
    report = worker.report();
  }
  // The report is written once at the end; a worker that dies before this leaves no report for the
  // parent to parse.
  std::ofstream(option(options, "report", ""), std::ios::binary) << report.dump();
  return 0;
}

// The sample at floor(fraction × (n − 1)) of the sorted copy. Example: 200 samples give index 99
// for 0.5, 197 for 0.99 (197.01 floored) and 199, the maximum, for 1.0.
double percentile(std::vector<double> samples, double fraction) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const size_t index = static_cast<size_t>(fraction * static_cast<double>(samples.size() - 1));
  return samples[index];
}

// The final state of one worker's own items and the shared items, against the file.
int checkStressStore(Connection& connection, const std::vector<Json>& reports) {
  int problems = 0;
  // A report's index is its worker id, since reportPaths is filled in id order.
  for (size_t id = 0; id < reports.size(); ++id) {
    const Json& own = reports[id]["own"];
    for (int key = 0; key < kOwnKeys; ++key) {
      const ItemRef item = StressWorker::ownItem(key);
      const std::optional<std::string> stored =
          storedText(connection, item.key, workerDomain(static_cast<int>(id)), item.scope);
      const Json& expected = own[static_cast<size_t>(key)];
      bool fits = false;
      // A missing item fits only when its Expected allows that; a stored text that is no stress
      // value never fits.
      if (!stored) {
        fits = expected["absent"].get<bool>();
      } else if (const auto stamp = readStressValue(*stored)) {
        const auto& names = expected["names"];
        fits = std::find(names.begin(), names.end(), stressName(*stamp)) != names.end();
      }
      if (!fits) {
        ++problems;
        std::printf("LOST: worker %zu key %s holds %s, expected %s\n", id, item.key.c_str(),
                    stored ? stored->substr(0, 40).c_str() : "nothing", expected.dump().c_str());
      }
    }
  }
  for (int key = 0; key < kSharedKeys; ++key) {
    const ItemRef item = StressWorker::sharedItem(key);
    const std::optional<std::string> stored = storedText(connection, item.key, "", item.scope);
    std::set<std::string> acked;
    std::set<std::string> attempted;
    for (const Json& report : reports) {
      const std::string name = std::to_string(key);
      if (report["sharedAcked"].contains(name)) {
        for (const auto& n : report["sharedAcked"][name]) acked.insert(n.get<std::string>());
      }
      if (report["sharedAttempted"].contains(name)) {
        for (const auto& n : report["sharedAttempted"][name]) {
          attempted.insert(n.get<std::string>());
        }
      }
    }
    const std::optional<StressStamp> stamp = stored ? readStressValue(*stored) : std::nullopt;
    // Missing fits only when no worker had a shared write acknowledged; a stored value must be a
    // name some worker acknowledged or attempted.
    const bool fits = !stored ? acked.empty()
                              : stamp && (acked.count(stressName(*stamp)) != 0 ||
                                          attempted.count(stressName(*stamp)) != 0);
    if (!fits) {
      ++problems;
      std::printf("LOST: shared key %d holds %s, not one of its %zu acknowledged values\n", key,
                  stored ? stored->substr(0, 40).c_str() : "nothing", acked.size());
    }
  }
  // Each line storeDefects gives is one more problem.
  for (const std::string& defect : storeDefects(connection)) {
    ++problems;
    std::printf("DAMAGED: %s\n", defect.c_str());
  }
  return problems;
}

int stressParent(const std::string& program, const Options& options) {
  const std::string store = withSeparator(option(options, "store", ""));
  // Defaults: 8 processes, 15 seconds, seed 1, 10 ms pause; at least one process runs.
  const int processes = static_cast<int>(std::max(1LL, number(options, "processes", 8)));
  const long long ms = static_cast<long long>(number(options, "seconds", 15)) * 1000;
  const unsigned seed = static_cast<unsigned>(number(options, "seed", 1));
  const std::string flavours = option(options, "flavours", "mixed");
  const std::string pauseMs = std::to_string(std::max(0LL, number(options, "pause-ms", 10)));
  // prepareStore refuses a folder that already holds a store, so each run starts empty.
  if (!prepareStore(store)) return 2;
  {
    // Every domain has a live page, so no activation takes another's session for ended.
    Connection connection;
    std::vector<std::string> domains;
    for (int id = 0; id < processes; ++id) domains.push_back(workerDomain(id));
    // The connection lives only in this block, so it is closed before any worker starts.
    if (!connection.open(store + "ofcache.db") || !writeStamps(connection, domains)) return 2;
  }
  std::vector<ChildProcess> workers(static_cast<size_t>(processes));
  std::vector<std::string> reportPaths;
  const Clock::time_point start = Clock::now();
  for (int id = 0; id < processes; ++id) {
    // With "mixed", even ids run activex and odd ids npapi.
    const char* flavour =
        flavours == "mixed" ? (id % 2 ? "npapi" : "activex") : flavourName(flavourNamed(flavours));
    reportPaths.push_back(store + "stress-" + std::to_string(id) + ".json");
    // Seeds differ per worker: seed 1 gives workers 1000, 1001, 1002 and so on.
    if (!workers[static_cast<size_t>(id)].start(
            program, {"stress-worker", "--store", store, "--flavour", flavour, "--id",
                      std::to_string(id), "--ms", std::to_string(ms), "--seed",
                      std::to_string(seed * 1000 + static_cast<unsigned>(id)), "--pause-ms",
                      pauseMs, "--report", reportPaths.back()})) {
      std::fprintf(stderr, "ofcache: cannot start a worker\n");
      return 2;
    }
  }
  int problems = 0;
  for (ChildProcess& worker : workers) {
    // A worker that exits nonzero, is killed or cannot be waited for counts as a problem, but the
    // reports are still read.
    if (worker.wait() != 0) ++problems;
  }
  const double elapsed = millisecondsSince(start) / 1000;

  std::vector<Json> reports;
  for (const std::string& path : reportPaths) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // Parsing does not throw; a missing or partial file parses as discarded and ends the run at
    // once with 1, before any check.
    const Json report = Json::parse(text.str(), nullptr, false);
    if (report.is_discarded()) {
      std::printf("MISSING: no report in %s\n", path.c_str());
      return 1;
    }
    reports.push_back(report);
  }
  std::map<std::string, std::vector<double>> latencies;
  std::map<std::string, int> failures;
  int wrongReads = 0;
  int errors = 0;
  size_t calls = 0;
  for (const Json& report : reports) {
    // Samples and budget failures of every worker are merged per method.
    for (const auto& [method, stats] : report["methods"].items()) {
      for (const auto& sample : stats["ms"]) latencies[method].push_back(sample.get<double>());
      failures[method] += stats["failures"].get<int>();
      calls += stats["ms"].size();
    }
    wrongReads += report["wrongReads"].get<int>();
    errors += report["errors"].get<int>();
    for (const auto& sample : report["wrongReadSamples"]) {
      std::printf("WRONG READ: %s\n", sample.get<std::string>().c_str());
    }
    for (const auto& text : report["failureTexts"]) {
      std::printf("FAILED CALL: %s\n", text.get<std::string>().c_str());
    }
  }
  // elapsed runs from the first start to the last wait, so process start-up is included in
  // calls/s.
  std::printf("stress: %d processes (%s), %.1f s, %zu calls, %.0f calls/s\n", processes,
              flavours.c_str(), elapsed, calls, static_cast<double>(calls) / elapsed);
  std::printf("%-10s %8s %9s %9s %9s %9s\n", "method", "calls", "p50 ms", "p99 ms", "max ms",
              "failed");
  int failedCalls = 0;
  for (const auto& [method, samples] : latencies) {
    std::printf("%-10s %8zu %9.2f %9.2f %9.2f %9d\n", method.c_str(), samples.size(),
                percentile(samples, 0.5), percentile(samples, 0.99), percentile(samples, 1.0),
                failures[method]);
    failedCalls += failures[method];
  }
  Connection connection;
  // Opened only after every worker has ended, so the check sees the final file.
  if (!connection.open(store + "ofcache.db")) return 1;
  problems += checkStressStore(connection, reports);
  std::printf(
      "calls out of budget: %d, calls failed otherwise: %d, wrong reads: %d, lost or damaged: "
      "%d\n",
      failedCalls, errors, wrongReads, problems);
  // A call may run out of its budget when the machine is loaded past what it can serve (the
  // lock holder waits for a processor); that is counted and shown. Anything lost, torn, read
  // wrong or failed for another reason fails the run.
  return problems == 0 && wrongReads == 0 && errors == 0 ? 0 : 1;
}

ItemRef crashItem(uint64_t seq) {
  // Every crash item is local, in kCrashDomain.
  return {"c" + std::to_string(seq % kCrashKeys), false, Scope::Local};
}

// Writes long values (3 to 4 pieces) one after the other, from seq `start` on, and appends each
// acknowledged seq to the acks file; it never ends by itself before the time limit.
int crashWriter(const Options& options) {
  const std::string store = option(options, "store", "");
  StressLibrary library(flavourNamed(option(options, "flavour", "activex")), store);
  std::unique_ptr<StressPage> page = openStressPage(library, kCrashDomain);
  // The file is appended to, so it collects the seqs of every writer in the run; each line is
  // flushed right after its set is acknowledged, so a kill after the flush keeps it.
  std::FILE* acks = std::fopen(option(options, "acks", "").c_str(), "ab");
  if (!acks) return 2;
  // Seeded by the start seq, so each round draws other lengths.
  std::mt19937 random(static_cast<unsigned>(number(options, "start", 0)));
  // The limit ends a writer that is never killed.
  const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
  for (uint64_t seq = static_cast<uint64_t>(number(options, "start", 0)); Clock::now() < end;
       ++seq) {
    // 12288 + 1 to 4000 bytes: 12289 to 16288.
    const size_t length = 3 * 4096 + std::uniform_int_distribution<size_t>(1, 4000)(random);
    if (page->set(crashItem(seq), stressValue("c", seq, length))) {
      std::fprintf(acks, "%llu\n", static_cast<unsigned long long>(seq));
      std::fflush(acks);
    }
    library.drain();
  }
  std::fclose(acks);
  return 0;
}

// The seqs acknowledged so far: whole lines of the acks file.
std::vector<uint64_t> readAcks(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<uint64_t> seqs;
  size_t begin = 0;
  // Only lines ended by '\n' are read; a last line cut by the kill is left out.
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', begin)) {
    seqs.push_back(std::stoull(text.substr(begin, end - begin)));
    begin = end + 1;
  }
  return seqs;
}

bool fileExists(const std::string& path) {
  return std::ifstream(path, std::ios::binary).good();
}

int crashParent(const std::string& program, const Options& options) {
  const std::string store = withSeparator(option(options, "store", ""));
  // Defaults: 50 kills, a 400 ms longest delay (at least 20), activex, seed 1.
  const int kills = static_cast<int>(std::max(1LL, number(options, "kills", 50)));
  const std::string flavour = flavourName(flavourNamed(option(options, "flavour", "activex")));
  const int maxMs = static_cast<int>(std::max(20LL, number(options, "max-ms", 400)));
  std::mt19937 random(static_cast<unsigned>(number(options, "seed", 1)));
  if (!prepareStore(store)) return 2;
  // The same acks file serves every round; acksSeen skips the seqs already handled.
  const std::string acksPath = store + "crash-acks.txt";
  std::vector<std::set<uint64_t>> candidates(kCrashKeys);
  // Seqs start at 1, so next - 1 is 0 before the first round.
  uint64_t next = 1;
  size_t acksSeen = 0;
  int problems = 0;
  int hotJournals = 0;
  for (int round = 1; round <= kills; ++round) {
    ChildProcess writer;
    if (!writer.start(program, {"crash-writer", "--store", store, "--flavour", flavour, "--start",
                                std::to_string(next), "--acks", acksPath})) {
      std::fprintf(stderr, "ofcache: cannot start the writer\n");
      return 2;
    }
    // The writer is killed after 10 to maxMs milliseconds.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(10, maxMs)(random)));
    writer.kill();
    // A journal left after the kill is only counted and reported.
    if (fileExists(store + "ofcache.db-journal")) ++hotJournals;

    const std::vector<uint64_t> acks = readAcks(acksPath);
    // With no new acks, last stays next - 1, so the in-flight seq is next itself.
    uint64_t last = next - 1;
    for (size_t i = acksSeen; i < acks.size(); ++i) {
      // A newly acknowledged seq replaces every earlier candidate of its key. Example: with next 5
      // and new acks 5, 6, 7, keys 1, 2 and 3 hold {5}, {6}, {7}; in-flight 8 joins key 0's set
      // and next becomes 9.
      candidates[acks[i] % kCrashKeys] = {acks[i]};
      last = acks[i];
    }
    acksSeen = acks.size();
    // The write under way when the kill came may or may not have been kept.
    const uint64_t inFlight = last + 1;
    candidates[inFlight % kCrashKeys].insert(inFlight);
    // The next writer starts past the in-flight seq, so no seq is written twice.
    next = inFlight + 1;

    Connection connection;
    if (!connection.open(store + "ofcache.db")) return 1;
    for (const std::string& defect : storeDefects(connection)) {
      ++problems;
      std::printf("round %d DAMAGED: %s\n", round, defect.c_str());
    }
    for (int key = 0; key < kCrashKeys; ++key) {
      const ItemRef item = crashItem(static_cast<uint64_t>(key));
      const std::optional<std::string> stored =
          storedText(connection, item.key, kCrashDomain, item.scope);
      const std::optional<StressStamp> stamp = stored ? readStressValue(*stored) : std::nullopt;
      bool fits = false;
      // Missing fits only when every candidate is at least next - 1, the in-flight seq that was
      // never acknowledged. Example with next 9: {8} fits, {4, 8} is lost, since 4 was
      // acknowledged.
      if (!stored) {
        fits = std::all_of(candidates[static_cast<size_t>(key)].begin(),
                           candidates[static_cast<size_t>(key)].end(),
                           [&](uint64_t seq) { return seq >= next - 1; });
      } else if (stamp) {
        // A stored value must carry one of the key's candidate seqs; a text that is no stress
        // value never fits.
        fits = candidates[static_cast<size_t>(key)].count(stamp->seq) != 0;
      }
      if (!fits) {
        ++problems;
        std::printf("round %d LOST: %s holds %s\n", round, item.key.c_str(),
                    stored ? stored->substr(0, 40).c_str() : "nothing");
      }
    }
  }
  std::printf(
      "crash: %s writer killed %d times, %zu writes acknowledged, %d kills left a hot "
      "journal, %d problems\n",
      flavour.c_str(), kills, acksSeen, hotJournals, problems);
  return problems == 0 ? 0 : 1;
}

}  // namespace

// An unknown command is a usage error, and every command needs a non-empty --store.
int runStressCommand(const std::string& program, const std::vector<std::string>& arguments) {
  const std::string& command = arguments.at(0);
  if (commandOptions().count(command) == 0) return kUsageError;
  Options options;
  std::string error;
  if (!parseOptions(arguments, options, error) || option(options, "store", "").empty()) {
    std::fprintf(stderr, "ofcache: %s\n", error.empty() ? "--store is needed" : error.c_str());
    return kUsageError;
  }
  if (command == "stress") return stressParent(program, options);
  if (command == "stress-worker") return stressWorker(options);
  if (command == "crash") return crashParent(program, options);
  // The only command left after the checks above is crash-writer.
  return crashWriter(options);
}

}  // namespace ofc
