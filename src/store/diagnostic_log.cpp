/*
 * Writes event lines to the log file in the store folder, at the level set in ofcache.ini.
 * configure reads the settings, stores the file paths under mutex_ and keeps the level in an
 * atomic. Each event method checks enabled before building its figures. write then copies the
 * paths under the lock and appends the line outside it. Messages pass through withoutQuotedText so
 * that text SQLite quoted from a statement never reaches the file.
 */
#include "store/diagnostic_log.h"

#include "log/log_appender.h"

namespace ofc {
namespace {

// Gives "name=value"; for example, count("attempts", 3) gives "attempts=3".
std::string count(const char* name, long long value) {
  return std::string(name) + "=" + std::to_string(value);
}

}  // namespace

LogSettings readLogSettings(IniFiles& ini, const std::string& storeFolder) {
  if (storeFolder.empty()) return {};
  return logSettingsFromLevel(ini.getString("log", "level", "", storeFolder + "ofcache.ini"));
}

// Remembers which quote opened a span and drops every character up to the same quote, putting an
// ellipsis before it. For example, near "abc": x becomes near "…": x. Inside a double-quoted span
// a single quote is dropped with the rest. A span left open is ended with an ellipsis and no
// closing quote.
std::string withoutQuotedText(std::string_view message) {
  std::string shown;
  char open = 0;
  for (const char c : message) {
    if (open) {
      if (c == open) {
        shown += "\xE2\x80\xA6";  // an ellipsis where the quoted text was
        shown += c;
        open = 0;
      }
      continue;
    }
    shown += c;
    if (c == '"' || c == '\'') open = c;
  }
  if (open) shown += "\xE2\x80\xA6";
  return shown;
}

DiagnosticLog::DiagnosticLog(const Flavour& flavour, const Platform& platform)
    : flavour_(flavour), platform_(platform) {}

void DiagnosticLog::configure(const std::string& storeFolder) {
  const LogSettings settings = readLogSettings(*platform_.ini, storeFolder);
  // The decision to report is made under the lock, but the line is written after the lock is
  // released, because write takes mutex_ itself.
  bool reportUnknown = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    path_ = storeFolder.empty() ? std::string() : storeFolder + kLogFileName;
    movedPath_ = storeFolder.empty() ? std::string() : storeFolder + kMovedLogFileName;
    // Each distinct unknown level is reported once; the same one read at a later activation is not
    // repeated, while a different one is.
    if (!settings.unknownLevel.empty() && settings.unknownLevel != unknownLevelReported_) {
      unknownLevelReported_ = settings.unknownLevel;
      reportUnknown = true;
    }
  }
  level_.store(static_cast<int>(settings.level), std::memory_order_relaxed);
  if (reportUnknown)
    write(LogLevel::Error, std::string(), "log-level-unknown",
          {settings.unknownLevel, "logging at error"});
}

std::string DiagnosticLog::path() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return path_;
}

void DiagnosticLog::methodFailed(const std::string& domain, std::string_view method,
                                 std::string_view message) {
  // Checked before withoutQuotedText runs, so an off log does no string work.
  if (!enabled(LogLevel::Error)) return;
  write(LogLevel::Error, domain, "method-failed", {method, withoutQuotedText(message)});
}

void DiagnosticLog::lockWaitRanOut(const std::string& domain, int attempts, unsigned waitedMs,
                                   std::string_view sqliteMessage) {
  if (!enabled(LogLevel::Error)) return;
  write(LogLevel::Error, domain, "lock-wait-ran-out",
        {count("attempts", attempts), count("waited-ms", waitedMs),
         withoutQuotedText(sqliteMessage)});
}

void DiagnosticLog::storeOpenFailed(const std::string& domain, std::string_view sqliteMessage) {
  if (!enabled(LogLevel::Error)) return;
  write(LogLevel::Error, domain, "store-open-failed", {withoutQuotedText(sqliteMessage)});
}

void DiagnosticLog::activated(const std::string& domain, std::string_view how) {
  if (!enabled(LogLevel::Info)) return;
  write(LogLevel::Info, domain, "activation", {how});
}

void DiagnosticLog::swept(const std::string& domain, const SweepCounts& counts) {
  if (!enabled(LogLevel::Info)) return;
  // Only the deletion counts are summed; noDomainSwept alone, with nothing deleted, writes no
  // line.
  if (counts.sessionDeleted + counts.expiredLocalDeleted + counts.noDomainSessionDeleted +
          counts.noDomainExpiredLocalDeleted ==
      0) {
    return;
  }
  write(LogLevel::Info, domain, "sweep",
        {count("session-deleted", counts.sessionDeleted),
         count("expired-local-deleted", counts.expiredLocalDeleted),
         counts.noDomainSwept ? "no-domain-swept=yes" : "no-domain-swept=no",
         count("no-domain-session-deleted", counts.noDomainSessionDeleted),
         count("no-domain-expired-local-deleted", counts.noDomainExpiredLocalDeleted)});
}

void DiagnosticLog::siteLockRefused(const std::string& domain, std::string_view pageHost) {
  if (!enabled(LogLevel::Info)) return;
  write(LogLevel::Info, domain, "site-lock-refused", {pageHost});
}

void DiagnosticLog::write(LogLevel level, const std::string& domain, std::string_view event,
                          std::initializer_list<std::string_view> figures) {
  if (!enabled(level)) return;
  std::string path;
  std::string movedPath;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    path = path_;
    movedPath = movedPath_;
  }
  // With no folder known nothing is written, whatever the level.
  if (path.empty()) return;
  // Both flavours keep the domain as the page gave it, in UTF-8.
  const std::string line =
      logLine(platform_.clock->now(), platform_.processes->currentProcessId(),
              flavour_.isNpapi() ? "npapi" : "activex", domain, event, figures);
  // The moved path and kLogLimitBytes let the appender move a full file aside before appending.
  appendLogLine(*platform_.logFiles, path, movedPath, line, kLogLimitBytes);
}

}  // namespace ofc
