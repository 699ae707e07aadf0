// The setup program's lines in the diagnostic log that the plug-ins keep: one line a run, when an
// installation, an update or a removal ends, in ofcache.log beside the user's ofcache.db, in the
// plug-ins' line format (writer "setup", no domain; see log/log_line.h): the action, its outcome
// and its figures (versions, what became of the store, why it failed). Failures, cancellations
// and installations left incomplete are written at level error, the rest at info.
//
// The level is the [log] level of the per-user ofcache.ini as it is when the setup starts, before
// an installation copies the shipped ofcache.ini over it; where there is no per-user ofcache.ini
// yet (a first installation), that of the shipped one. An unknown level logs at error. A line that
// cannot be written (no per-user folder, a read-only one) is skipped: the log never changes what
// the setup does. Runs on the window's thread.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "log/log_line.h"

namespace setup {

class SetupLog {
 public:
  // Off: writes nothing.
  SetupLog() = default;
  // pluginFolder: the per-user plug-in folder, with a trailing backslash, whether or not it
  // exists yet; shippedIni: the shipped ofcache.ini, read when the per-user one is missing, or
  // empty for none.
  SetupLog(const std::wstring& pluginFolder, const std::wstring& shippedIni);

  // action: "install", "update" or "uninstall"; the figures start with its outcome, which is
  // written at level error when it is a failure (ofc::isSetupFailure), otherwise at info.
  void ran(std::string_view action, std::initializer_list<std::string_view> outcomeAndFigures);
  void ran(std::string_view action, const std::vector<std::string>& outcomeAndFigures);

 private:
  template <typename Figures>
  void write(std::string_view action, const Figures& outcomeAndFigures);

  ofc::LogLevel level_ = ofc::LogLevel::Off;
  std::string path_;       // UTF-8
  std::string movedPath_;  // UTF-8
};

// The text of a figure: "name=value", the value in UTF-8.
std::string figure(std::string_view name, const std::wstring& value);

}  // namespace setup
