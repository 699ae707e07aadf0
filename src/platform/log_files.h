// The log file service: a file that several processes and threads append whole lines to at
// once, with a lock on the file itself, and the move that sets a full file aside. Paths are
// UTF-8. Thread-safe; each AppendFile belongs to one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ofc {

// One file opened for appending: every write lands at the file's end, whatever other writers
// have added meanwhile. Closed, and its lock let go, when it is destroyed.
class AppendFile {
 public:
  virtual ~AppendFile() = default;
  // Waits for the file's lock: shared among appenders, exclusive for the one that moves the file.
  // Locks of other processes and of other AppendFiles in this process exclude each other.
  virtual bool lock(bool exclusive) = 0;
  virtual void unlock() = 0;
  // Whether path still names this open file, that is, no one has moved it away since it was
  // opened.
  virtual bool isNamedBy(const std::string& path) = 0;
  // All bytes in one write at the file's end.
  virtual bool append(std::string_view bytes) = 0;
  // The file's size in bytes; -1 when it cannot be read.
  virtual int64_t size() = 0;
};

class LogFiles {
 public:
  virtual ~LogFiles() = default;
  // Opens the file for appending, creating it when missing; null when that cannot be done.
  virtual std::unique_ptr<AppendFile> openForAppend(const std::string& path) = 0;
  // Renames from to to, replacing a file of that name; false when it could not be done.
  virtual bool moveReplacing(const std::string& from, const std::string& to) = 0;
};

LogFiles& systemLogFiles();

}  // namespace ofc
