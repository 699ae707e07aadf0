#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/log_files.h"

namespace ofc {
namespace {

// flock: a lock of the open file description, so two opens in one process (the page thread and
// the heartbeat) exclude each other as two processes do.
class PosixAppendFile : public AppendFile {
 public:
  explicit PosixAppendFile(int fd) : fd_(fd) {}
  ~PosixAppendFile() override { ::close(fd_); }

  bool lock(bool exclusive) override {
    int rc;
    do {
      rc = ::flock(fd_, exclusive ? LOCK_EX : LOCK_SH);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
  }

  void unlock() override { ::flock(fd_, LOCK_UN); }

  bool isNamedBy(const std::string& path) override {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd_, &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
  }

  // O_APPEND moves to the end and writes in one step; a regular file takes a short line whole.
  bool append(std::string_view bytes) override {
    ssize_t written;
    do {
      written = ::write(fd_, bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(bytes.size());
  }

  int64_t size() override {
    struct stat status {};
    return ::fstat(fd_, &status) == 0 ? static_cast<int64_t>(status.st_size) : -1;
  }

 private:
  const int fd_;
};

class PosixLogFiles : public LogFiles {
 public:
  std::unique_ptr<AppendFile> openForAppend(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixAppendFile>(fd);
  }

  bool moveReplacing(const std::string& from, const std::string& to) override {
    return std::rename(from.c_str(), to.c_str()) == 0;
  }
};

}  // namespace

LogFiles& systemLogFiles() {
  static PosixLogFiles files;
  return files;
}

}  // namespace ofc
