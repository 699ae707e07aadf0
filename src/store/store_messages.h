// The store's fixed failure texts. Each flavour has its own text (or none: silent) and the NPAPI
// flavour a caption for its message box.
#pragma once

#include <string>

namespace ofc {

struct StoreMessage {
  const char* activeX;  // last-error text, or null when the ActiveX flavour stays silent
  const char* npapi;    // message box text, or null when the NPAPI flavour stays silent
  const char* caption;  // message box caption
};

namespace messages {
inline constexpr StoreMessage kUniqueCheckLock{"数据库锁定lock", "仍然lock", "uniqueCheck"};
inline constexpr StoreMessage kHasExtLock{"数据库锁定", "stilllock", "checkhasext"};
inline constexpr StoreMessage kGetParentFailed{"getParent lock", nullptr, nullptr};
inline constexpr StoreMessage kNotFound{"查询表项不存在。", "查询表项不存在。", "温馨提示"};
inline constexpr StoreMessage kExpired{"操作超时……", "操作超时……", "温馨提示"};
inline constexpr StoreMessage kInsertFailed{"执行操作失败", "执行操作失败", "tip"};
inline constexpr StoreMessage kUpdateFailed{"更新操作失败", "更新操作失败", "tip"};
// The listing of a page's keys ran out of its lock budget.
inline constexpr StoreMessage kKeysLock{"数据库锁定", "数据库锁定", "温馨提示"};
}  // namespace messages

// The line written to standard error when a statement or the database open fails, with SQLite's
// message.
inline std::string openFailedLine(const std::string& sqliteMessage) {
  return "无法打开数据库: " + sqliteMessage + "\n";
}

}  // namespace ofc
