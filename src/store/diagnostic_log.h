// The diagnostic log: what happened to the store, for the helpdesk, in ofcache.log beside
// ofcache.db. Off unless the user's ofcache.ini in the store folder says
//
//   [log]
//   level=error     failures: methods that failed, lock waits that ran out, stores not opened
//   level=info      also activations, sweeps that deleted items and site-lock refusals
//
// An unknown level logs at error and says so once. One UTF-8 line per event, tab-separated: local
// time (YYYY-MM-DD HH:MM:SS.mmm), process id, flavour, domain, event, its figures. Domains and
// page hosts only: never a key or a value (quoted text in a message is left out too, as SQLite's
// messages quote what a statement held). Past 1 MiB the file becomes ofcache.log.1 (see
// log/log_appender.h). A line that cannot be written is skipped: the log never fails, slows or
// changes what it watches, and while it is off nothing is read or written (enabled() is one
// atomic read). Thread-safe.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>

#include "log/log_line.h"
#include "platform/platform.h"
#include "store/flavour.h"

namespace ofc {

// [log] level from storeFolder + "ofcache.ini"; off when no folder is known.
LogSettings readLogSettings(IniFiles& ini, const std::string& storeFolder);

// A message with its quoted spans left out (see log/log_line.h for the rest of a field's
// escaping). Exposed for the tests.
std::string withoutQuotedText(std::string_view message);

class DiagnosticLog {
 public:
  DiagnosticLog(const Flavour& flavour, const Platform& platform);

  // Reads the settings again from the store folder's ofcache.ini (at each activation).
  void configure(const std::string& storeFolder);
  bool enabled(LogLevel level) const {
    return static_cast<int>(level) <= level_.load(std::memory_order_relaxed);
  }
  // The log file of the last configuration; empty before one.
  std::string path() const;

  // domain: the calling object's domain as the store keeps it, UTF-8.
  void methodFailed(const std::string& domain, std::string_view method, std::string_view message);
  void lockWaitRanOut(const std::string& domain, int attempts, unsigned waitedMs,
                      std::string_view sqliteMessage);
  void storeOpenFailed(const std::string& domain, std::string_view sqliteMessage);
  void activated(const std::string& domain, std::string_view how);
  struct SweepCounts {
    int sessionDeleted = 0;
    int expiredLocalDeleted = 0;
    bool noDomainSwept = false;
    int noDomainSessionDeleted = 0;
    int noDomainExpiredLocalDeleted = 0;
  };
  // Writes only when the sweep deleted anything.
  void swept(const std::string& domain, const SweepCounts& counts);
  // pageHost: UTF-8, or a reason in parentheses when there is no host to name.
  void siteLockRefused(const std::string& domain, std::string_view pageHost);

 private:
  void write(LogLevel level, const std::string& domain, std::string_view event,
             std::initializer_list<std::string_view> figures);

  const Flavour flavour_;
  const Platform platform_;
  std::atomic<int> level_{static_cast<int>(LogLevel::Off)};
  mutable std::mutex mutex_;
  std::string path_;
  std::string movedPath_;
  std::string unknownLevelReported_;
};

}  // namespace ofc
