// What the fuzz targets share: a fresh temporary folder for each process, and a prepared store on
// a fake platform (a clock that stands still and whose sleeps pass at once, recorded notices,
// standard output and standard error, a fake desktop, folders inside the temporary folder), the
// same shape as the unit tests' TestProcess without GoogleTest. One per fuzzing process, reset
// between inputs so that each input meets the same state and a finding replays alone.
#pragma once

#include <memory>
#include <string>

#include "platform/fakes/fake_desktop.h"
#include "platform/fakes/fixed_clock.h"
#include "platform/fakes/recording_notices.h"
#include "platform/fakes/recording_output.h"
#include "script/process_state.h"

namespace ofc::fuzz {

// A new empty folder (ending with '/') under TMPDIR, else /dev/shm, else /tmp; removed with
// everything in it when the value goes away. Aborts when none can be made: a target cannot run
// without it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class FuzzProcess {
 public:
  // The clock's start: 2017-07-28 11:14:56.
  explicit FuzzProcess(const Flavour& flavour);
  ~FuzzProcess();
  FuzzProcess(const FuzzProcess&) = delete;
  FuzzProcess& operator=(const FuzzProcess&) = delete;

  // Back to the state after construction: empty tables, no ofcache.ini, the clock at its start,
  // an empty desktop, nothing recorded, a new ProcessState. Objects made on the old ProcessState
  // must be gone.
  void reset();

  ProcessState& process() { return *process_; }
  FixedClock& clock() { return clock_; }
  RecordingNotices& notices() { return notices_; }
  FakeDesktop& desktop() { return *desktop_; }
  const std::string& storeFolder() const { return folder_.path(); }

 private:
  Flavour flavour_;
  TempFolder folder_;
  FixedClock clock_;
  RecordingNotices notices_;
  RecordingOutput output_;
  RecordingOutput errors_;
  std::unique_ptr<Folders> folders_;
  std::unique_ptr<FakeDesktop> desktop_;
  std::unique_ptr<ProcessState> process_;
};

}  // namespace ofc::fuzz
