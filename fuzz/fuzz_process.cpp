/*
 * Builds the fake process the fuzz targets run in: a temporary folder holding a prepared store,
 * and a platform copied from the system one with the clock, notices, folders, output and error
 * streams swapped for fakes. The constructor prepares the database once, then calls reset, which
 * each input also goes through: it drops the old ProcessState, empties the store's tables and the
 * ini file, rewinds the clock, clears what was recorded, installs a new fake desktop and builds a
 * new ProcessState on that platform.
 */
#include "fuzz_process.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "ofcache/session/prepared_folder.h"
#include "store/connection.h"

namespace ofc::fuzz {
namespace {

namespace fs = std::filesystem;

fs::path temporaryBase() {
  // A non-empty TMPDIR wins over the memory file system.
  if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir && *tmpdir) return tmpdir;
  // The store writes durably; on a memory file system its fsyncs cost nothing.
  std::error_code ec;
  if (fs::is_directory("/dev/shm", ec)) return "/dev/shm";
  return "/tmp";
}

LocalTime startTime() {
  return LocalTime{2017, 7, 28, 11, 14, 56};
}

class FolderPair : public Folders {
 public:
  explicit FolderPair(const std::string& base)
      : appData_(base + "appdata"), documents_(base + "documents") {}
  std::string appDataFolder() override { return appData_; }
  std::string documentsFolder() override { return documents_; }

 private:
  std::string appData_;
  std::string documents_;
};

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz set-up: %s\n", what.c_str());
  std::abort();
}

}  // namespace

TempFolder::TempFolder() {
  // The counter is shared by every TempFolder in the process; with the pid it makes the name, and
  // a directory that already exists makes create_directory fail, so the loop tries the next
  // number, up to 100 times.
  static std::atomic<unsigned> counter{0};
  const fs::path base = temporaryBase();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        base / ("ofc-fuzz-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate.u8string() + "/";
      return;
    }
  }
  fail("cannot create a temporary folder in " + base.u8string());
}

TempFolder::~TempFolder() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

FuzzProcess::FuzzProcess(const Flavour& flavour)
    : flavour_(flavour),
      clock_(startTime()),
      folders_(std::make_unique<FolderPair>(folder_.path())) {
  std::string error;
  if (!prepareDatabase(folder_.path(), error)) fail(error);
  reset();
}

FuzzProcess::~FuzzProcess() = default;

void FuzzProcess::reset() {
  // The old ProcessState goes before the desktop it was built on is replaced below.
  process_.reset();
  {
    Connection connection;
    if (!connection.open(folder_.path() + "ofcache.db") ||
        connection.exec("delete from offline_cache; delete from offline_cache_ext; "
                        "delete from domain_stamp; delete from sqlite_sequence") != 0) {
      fail("cannot empty the store: " + connection.errorMessage());
    }
  }
  std::error_code ec;
  fs::remove(fs::u8path(folder_.path() + "ofcache.ini"), ec);
  clock_.set(startTime());
  // Every notice from now on is answered with OK; take clears what earlier inputs recorded.
  notices_.answerWith(kButtonOk);
  notices_.take();
  output_.take();
  errors_.take();

  desktop_ = std::make_unique<FakeDesktop>();
  Platform platform = systemPlatform();
  platform.clock = &clock_;
  platform.notices = &notices_;
  platform.folders = folders_.get();
  platform.output = &output_;
  platform.errors = &errors_;
  // The desktop puts its fakes into this copy of the platform before the ProcessState is built
  // from it.
  desktop_->install(platform);
  process_ = std::make_unique<ProcessState>(flavour_, platform);
  process_->store().setStoreFolderOverride(folder_.path());
}

}  // namespace ofc::fuzz
