// What the benchmark programs share: a prepared store in a temporary folder, in the journal
// mode a benchmark chooses, and the system platform with message boxes recorded.
#pragma once

#include <string>

#include "platform/fakes/recording_notices.h"
#include "platform/platform.h"

namespace ofc::bench {

enum class Journal { Delete, Wal };

// A fresh temporary folder holding a prepared ofcache.db in the chosen journal mode; the folder
// goes away with everything in it.
class PreparedFolder {
 public:
  explicit PreparedFolder(Journal journal);
  ~PreparedFolder();
  PreparedFolder(const PreparedFolder&) = delete;
  PreparedFolder& operator=(const PreparedFolder&) = delete;

  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }  // empty when the folder is ready

 private:
  // WAL is remembered in the file, so every later connection (the product's too) uses it.
  void switchToWal();

  std::string path_;
  std::string error_;
};

// The system platform, with notices recorded instead of shown.
Platform quietPlatform(Notices& notices);

}  // namespace ofc::bench
