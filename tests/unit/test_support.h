// Shared pieces of the unit tests: a prepared store in a fresh temporary folder, a platform with
// a clock that stands still (sleeps pass at once), recorded notices, standard output and standard
// error, folders the test picks, and a fake desktop.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "platform/fakes/fake_desktop.h"
#include "platform/fakes/fixed_clock.h"
#include "platform/fakes/recording_notices.h"
#include "platform/fakes/recording_output.h"
#include "platform/platform.h"
#include "script/process_state.h"
#include "store/connection.h"
#include "store/item_value.h"
#include "store/page_store.h"

namespace ofc {

// How a failed comparison shows a stored value: its form and its bytes.
void PrintTo(const ItemValue& value, std::ostream* os);

}  // namespace ofc

namespace ofc::test {

// A temporary folder, removed with everything in it when the value goes away.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& path() const { return path_; }  // ends with '/'

 private:
  std::string path_;
};

class FakeFolders : public Folders {
 public:
  std::string appDataFolder() override { return appData; }
  std::string documentsFolder() override { return documents; }
  std::string appData;
  std::string documents;
};

// One plug-in library's worth of state on a fake platform, with ofcache.db prepared in a
// temporary store folder, and one page on it. The clock starts at 2017-07-28 11:14:56.
class TestProcess {
 public:
  // realSleep: lock retries really pause, for tests where another thread holds the lock.
  explicit TestProcess(const Flavour& flavour, bool prepareDatabase = true, bool realSleep = false);
  // The store runs on the given clock; clock() is then not the one in use.
  TestProcess(const Flavour& flavour, Clock& clock);

  ProcessState& process() { return *process_; }
  // One page of the process: the store as a plug-in object of this process sees it.
  PageStore& store() { return *page_; }
  CacheStore& cacheStore() { return process_->store(); }
  // The page closes (its stamp is let go) and a new one, with no domain yet, takes its place.
  void openNewPage();
  FixedClock& clock() { return clock_; }
  RecordingNotices& notices() { return notices_; }
  RecordingOutput& output() { return output_; }
  RecordingOutput& errors() { return errors_; }
  FakeDesktop& desktop() { return desktop_; }
  const std::string& storeFolder() const { return folder_.path(); }
  std::string databasePath() const { return folder_.path() + "ofcache.db"; }
  // A connection of the test's own to look at the file.
  Connection inspect() const;
  // The first column of every row of a query, NULL as "<null>", read in turn with the process's
  // own threads.
  std::vector<std::string> column(const std::string& sql) const;

 private:
  void setUp(const Flavour& flavour, bool prepare, Clock& clock);

  TempFolder folder_;
  FixedClock clock_;
  RecordingNotices notices_;
  RecordingOutput output_;
  RecordingOutput errors_;
  FakeDesktop desktop_;
  FakeFolders folders_;
  std::unique_ptr<ProcessState> process_;
  std::unique_ptr<PageStore> page_;  // after process_: it goes first
};

LocalTime testStartTime();

}  // namespace ofc::test
