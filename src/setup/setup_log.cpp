/*
 * Writes the setup's diagnostic log lines. The constructor takes the per-user ofcache.ini when it
 * exists, otherwise the shipped one. It reads the [log] level from that file and fixes both log
 * paths in UTF-8. With an empty folder or no settings file it returns early, leaving level_ at Off
 * and the paths empty. Both ran overloads go to write, which filters by level and appends one
 * line.
 */
#include "setup/setup_log.h"

#include <windows.h>

#include "log/log_appender.h"
#include "platform/clock.h"
#include "platform/code_pages.h"
#include "platform/log_files.h"
#include "setup/folders.h"
#include "setup/ini_helper.h"

namespace setup {
namespace {

// Reinterprets the wide text as UTF-16, which holds where wchar_t is 16 bits, as on Windows.
std::string utf8(const std::wstring& text) {
  return ofc::utf16ToUtf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

}  // namespace

SetupLog::SetupLog(const std::wstring& pluginFolder, const std::wstring& shippedIni) {
  if (pluginFolder.empty()) return;
  const std::wstring userIni = pluginFolder + L"ofcache.ini";
  const std::wstring settingsIni = pathExists(userIni) ? userIni : shippedIni;
  if (settingsIni.empty()) return;
  // The level is ASCII; the helper reads it through the ANSI code page as the plug-ins do.
  const std::wstring level = Ini_Helper().ReadString(L"log", L"level", settingsIni);
  level_ = ofc::logSettingsFromLevel(utf8(level)).level;
  path_ = utf8(pluginFolder) + ofc::kLogFileName;
  movedPath_ = utf8(pluginFolder) + ofc::kMovedLogFileName;
}

void SetupLog::ran(std::string_view action,
                   std::initializer_list<std::string_view> outcomeAndFigures) {
  write(action, outcomeAndFigures);
}

void SetupLog::ran(std::string_view action, const std::vector<std::string>& outcomeAndFigures) {
  write(action, outcomeAndFigures);
}

template <typename Figures>
void SetupLog::write(std::string_view action, const Figures& outcomeAndFigures) {
  // Only the first figure is tested as the outcome; an empty list is written at info.
  const bool failure = outcomeAndFigures.size() > 0 &&
                       ofc::isSetupFailure(std::string_view(*outcomeAndFigures.begin()));
  const ofc::LogLevel level = failure ? ofc::LogLevel::Error : ofc::LogLevel::Info;
  // A line passes only when its level's value does not exceed level_'s, so the default Off level
  // lets nothing through.
  if (static_cast<int>(level) > static_cast<int>(level_)) return;
  // Not even a failed allocation of the log may change the run.
  try {
    const std::string line = ofc::logLine(ofc::systemClock().now(), GetCurrentProcessId(), "setup",
                                          {}, action, outcomeAndFigures);
    ofc::appendLogLine(ofc::systemLogFiles(), path_, movedPath_, line, ofc::kLogLimitBytes);
  } catch (...) {
  }
}

// For example, figure("left", L"a,b") gives "left=a,b".
std::string figure(std::string_view name, const std::wstring& value) {
  return std::string(name) + "=" + utf8(value);
}

}  // namespace setup
