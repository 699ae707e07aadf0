#include <windows.h>

#include "platform/code_pages.h"
#include "platform/log_files.h"

namespace ofc {
namespace {

std::wstring widePath(const std::string& path) {
  const std::u16string utf16 = utf8ToUtf16(path);
  return std::wstring(utf16.begin(), utf16.end());
}

// The byte range the lock takes: far beyond any size the log reaches, so that it never covers
// bytes that another handle writes (Windows locks are mandatory for the range they cover).
constexpr DWORD kLockOffsetHigh = 0x40000000;

bool sameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// Opened with FILE_APPEND_DATA and without FILE_WRITE_DATA, so every write goes to the end of the
// file; shared for deletion, so that the file can be moved while other writers hold it open.
class Win32AppendFile : public AppendFile {
 public:
  explicit Win32AppendFile(HANDLE file) : file_(file) {}
  ~Win32AppendFile() override { CloseHandle(file_); }

  bool lock(bool exclusive) override {
    OVERLAPPED range = {};
    range.OffsetHigh = kLockOffsetHigh;
    return LockFileEx(file_, exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, 1, 0, &range) != 0;
  }

  void unlock() override {
    OVERLAPPED range = {};
    range.OffsetHigh = kLockOffsetHigh;
    UnlockFileEx(file_, 0, 1, 0, &range);
  }

  bool isNamedBy(const std::string& path) override {
    BY_HANDLE_FILE_INFORMATION open = {};
    if (!GetFileInformationByHandle(file_, &open)) return false;
    const HANDLE named = CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION current = {};
    const bool same = GetFileInformationByHandle(named, &current) && sameFile(open, current);
    CloseHandle(named);
    return same;
  }

  // Offsets of all ones ask for the end of the file, as the handle's append access does.
  bool append(std::string_view bytes) override {
    OVERLAPPED atEnd = {};
    atEnd.Offset = 0xFFFFFFFF;
    atEnd.OffsetHigh = 0xFFFFFFFF;
    DWORD written = 0;
    return WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, &atEnd) &&
           written == bytes.size();
  }

  int64_t size() override {
    LARGE_INTEGER size = {};
    return GetFileSizeEx(file_, &size) ? static_cast<int64_t>(size.QuadPart) : -1;
  }

 private:
  const HANDLE file_;
};

class Win32LogFiles : public LogFiles {
 public:
  std::unique_ptr<AppendFile> openForAppend(const std::string& path) override {
    const HANDLE file = CreateFileW(widePath(path).c_str(),
                                    FILE_READ_DATA | FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32AppendFile>(file);
  }

  bool moveReplacing(const std::string& from, const std::string& to) override {
    return MoveFileExW(widePath(from).c_str(), widePath(to).c_str(), MOVEFILE_REPLACE_EXISTING) !=
           0;
  }
};

}  // namespace

LogFiles& systemLogFiles() {
  static Win32LogFiles files;
  return files;
}

}  // namespace ofc
