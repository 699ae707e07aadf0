#include "store/diagnostic_log.h"

#include <cctype>
#include <cstdio>

#include "store/log_appender.h"

namespace ofc {
namespace {

// Long enough for any domain (259 bytes), page host or SQLite message; a longer field is cut.
constexpr size_t kFieldBytes = 320;

std::string lowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Cut at a character boundary, so the line stays UTF-8.
std::string_view cutUtf8(std::string_view text, size_t bytes) {
  if (text.size() <= bytes) return text;
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string timeText(const LocalTime& t) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day,
                t.hour, t.minute, t.second, t.millisecond);
  return buffer;
}

std::string count(const char* name, long long value) {
  return std::string(name) + "=" + std::to_string(value);
}

}  // namespace

LogSettings readLogSettings(IniFiles& ini, const std::string& storeFolder) {
  LogSettings settings;
  if (storeFolder.empty()) return settings;
  const std::string text = ini.getString("log", "level", "", storeFolder + "ofcache.ini");
  const std::string level = lowerAscii(text);
  if (level.empty()) return settings;
  if (level == "info") {
    settings.level = LogLevel::Info;
  } else {
    settings.level = LogLevel::Error;
    if (level != "error") settings.unknownLevel = text;
  }
  return settings;
}

std::string logField(std::string_view utf8Text) {
  // Through UTF-16 and back: a byte that is no character does not reach the file as it is.
  const std::string valid = utf16ToUtf8(utf8ToUtf16(utf8Text));
  std::string field;
  for (const char c : cutUtf8(valid, kFieldBytes)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      field += "\\\\";
    } else if (c == '\t') {
      field += "\\t";
    } else if (c == '\n') {
      field += "\\n";
    } else if (c == '\r') {
      field += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      field += escaped;
    } else {
      field += c;
    }
  }
  return field;
}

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
  bool reportUnknown = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    path_ = storeFolder.empty() ? std::string() : storeFolder + kLogFileName;
    movedPath_ = storeFolder.empty() ? std::string() : storeFolder + kMovedLogFileName;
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
  if (path.empty()) return;
  // The NPAPI flavour keeps the domain as the browser gave it, UTF-8; the control in the ANSI
  // code page.
  const std::string domainText =
      domain.empty() ? std::string("(no domain)")
      : flavour_.isNpapi()
          ? logField(domain)
          : logField(utf16ToUtf8(platform_.codePages->toUtf16(domain, kAnsiCodePage)));
  std::string line = timeText(platform_.clock->now());
  line += '\t';
  line += std::to_string(platform_.processes->currentProcessId());
  line += '\t';
  line += flavour_.isNpapi() ? "npapi" : "activex";
  line += '\t';
  line += domainText;
  line += '\t';
  line += event;
  for (const std::string_view figure : figures) {
    line += '\t';
    line += logField(figure);
  }
  line += '\n';
  appendLogLine(*platform_.logFiles, path, movedPath, line, kLogLimitBytes);
}

}  // namespace ofc
