/*
 * Builds the shared test fixtures: a uniquely named temporary folder that is deleted with its
 * contents, a fixed start time, and a TestProcess. TestProcess fills a system platform with its
 * fakes, then creates the process state and one page over it. The store folder is set to the
 * temporary folder before the page exists, and the database is prepared there only when asked.
 * inspect() and column() open a connection of their own to that file; column() also takes the
 * store's turn while it reads.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <random>

#include "ofcache/session/prepared_folder.h"

namespace ofc {

// gtest picks this overload by name lookup, so a failing comparison of two ItemValues shows which
// form each has and its bytes, not raw memory.
void PrintTo(const ItemValue& value, std::ostream* os) {
  *os << (value.isUnicode() ? "unicode " : "code page ") << ::testing::PrintToString(value.bytes);
}

}  // namespace ofc

namespace ofc::test {

TempFolder::TempFolder() {
  namespace fs = std::filesystem;
  // Shared by every TempFolder of the process, so each construction draws the next number even
  // after failed attempts.
  static std::atomic<unsigned> counter{0};
  // Random, so that concurrent test processes do not meet; counted, so that one process never
  // draws the same name twice.
  static const unsigned processTag = std::random_device()();
  const fs::path base = fs::u8path(::testing::TempDir());
  // create_directory returns false when the name already exists, so up to 100 numbers are tried
  // before giving up.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        base / ("ofc-" + std::to_string(processTag) + "-" + std::to_string(counter++));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      // The trailing slash lets callers append a file name directly, as in path() + "ofcache.db".
      path_ = candidate.u8string() + "/";
      return;
    }
  }
  ADD_FAILURE() << "cannot create a temporary folder in " << base.u8string();
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code form keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ec);
}

LocalTime testStartTime() {
  return LocalTime{2017, 7, 28, 11, 14, 56};
}

TestProcess::TestProcess(const Flavour& flavour, bool prepare, bool realSleep)
    : clock_(testStartTime(), realSleep) {
  setUp(flavour, prepare, clock_);
}

// clock_ is still built, but setUp hands the store the caller's clock instead.
TestProcess::TestProcess(const Flavour& flavour, Clock& clock) : clock_(testStartTime()) {
  setUp(flavour, true, clock);
}

void TestProcess::setUp(const Flavour& flavour, bool prepare, Clock& clock) {
  folders_.appData = folder_.path() + "appdata";
  folders_.documents = folder_.path() + "documents";
  Platform platform = systemPlatform();
  platform.clock = &clock;
  platform.notices = &notices_;
  platform.folders = &folders_;
  platform.output = &output_;
  platform.errors = &errors_;
  desktop_.install(platform);
  process_ = std::make_unique<ProcessState>(flavour, platform);
  // The override must be in place before the page is made, so that the page's store folder is the
  // temporary one.
  process_->store().setStoreFolderOverride(folder_.path());
  page_ = std::make_unique<PageStore>(process_->store());
  if (prepare) {
    std::string error;
    if (!prepareDatabase(folder_.path(), error)) ADD_FAILURE() << error;
  }
}

void TestProcess::openNewPage() {
  // The old page is destroyed before the new one is built, so its stamp is let go first.
  page_.reset();
  page_ = std::make_unique<PageStore>(process_->store());
}

Connection TestProcess::inspect() const {
  Connection connection;
  if (!connection.open(databasePath())) ADD_FAILURE() << connection.errorMessage();
  return connection;
}

std::vector<std::string> TestProcess::column(const std::string& sql) const {
  Connection connection = inspect();
  Rows rows;
  // A look at the file in turn with the process's own threads (the stamp heartbeat).
  const std::unique_lock<std::mutex> turn = process_->store().takeTurn();
  if (connection.query(sql, rows) != 0) ADD_FAILURE() << connection.errorMessage() << ": " << sql;
  std::vector<std::string> values;
  // Only column 0 is kept; a NULL there becomes "<null>" so it can sit in a string list.
  for (const Row& row : rows) values.push_back(row.at(0).value_or("<null>"));
  return values;
}

}  // namespace ofc::test
