#include "log/log_appender.h"

namespace ofc {
namespace {

constexpr int kRounds = 3;

// The file is over the limit: set it aside unless someone already has.
void moveAsideWhenFull(LogFiles& files, AppendFile& file, const std::string& path,
                       const std::string& movedPath, int64_t limitBytes) {
  // Shared first let go: two writers that each waited for the other's shared lock to end would
  // wait for ever.
  file.unlock();
  if (!file.lock(true)) return;
  if (file.isNamedBy(path) && file.size() >= limitBytes) files.moveReplacing(path, movedPath);
}

}  // namespace

bool appendLogLine(LogFiles& files, const std::string& path, const std::string& movedPath,
                   std::string_view line, int64_t limitBytes) {
  for (int round = 0; round < kRounds; ++round) {
    const std::unique_ptr<AppendFile> file = files.openForAppend(path);
    if (!file || !file->lock(false)) return false;
    if (!file->isNamedBy(path)) continue;  // moved aside since it was opened
    if (!file->append(line)) return false;
    if (file->size() >= limitBytes) moveAsideWhenFull(files, *file, path, movedPath, limitBytes);
    return true;
  }
  return false;
}

}  // namespace ofc
