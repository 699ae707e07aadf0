#include "test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "store/prepared_database.h"

namespace ofc::test {

TempFolder::TempFolder() {
  std::string pattern = ::testing::TempDir() + "ofc-XXXXXX";
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
  path_ = pattern + "/";
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

LocalTime testStartTime() { return LocalTime{2017, 7, 28, 11, 14, 56}; }

TestProcess::TestProcess(const Flavour& flavour, bool prepare) : clock_(testStartTime()) {
  folders_.appData = folder_.path() + "appdata";
  folders_.documents = folder_.path() + "documents";
  Platform platform = systemPlatform();
  platform.clock = &clock_;
  platform.notices = &notices_;
  platform.folders = &folders_;
  process_ = std::make_unique<ProcessState>(flavour, platform);
  process_->store().setStoreFolderOverride(folder_.path());
  if (prepare) {
    std::string error;
    if (!prepareDatabase(folder_.path(), error)) ADD_FAILURE() << error;
  }
}

Connection TestProcess::inspect() const {
  Connection connection;
  if (!connection.open(databasePath())) ADD_FAILURE() << connection.errorMessage();
  return connection;
}

std::vector<std::string> TestProcess::column(const std::string& sql) const {
  Connection connection = inspect();
  Rows rows;
  if (connection.query(sql, rows) != 0) ADD_FAILURE() << connection.errorMessage() << ": " << sql;
  std::vector<std::string> values;
  for (const Row& row : rows) values.push_back(row.at(0).value_or("<null>"));
  return values;
}

}  // namespace ofc::test
