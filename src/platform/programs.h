// The programs service: whether a file exists, and starting programs and documents with the
// shell or as a command line. Texts are UTF-8. Nothing reports whether a start succeeded: the
// product never looks. Thread-safe.
#pragma once

#include <optional>
#include <string>

namespace ofc {

constexpr int kShowStateHide = 0;  // SW_HIDE
constexpr int kShowStateShow = 5;  // SW_SHOW

// One shell execution: no owner window; a null verb is the default verb and a null directory
// none at all.
struct ShellLaunch {
  std::optional<std::string> verb;
  std::string file;
  std::string parameters;
  std::optional<std::string> directory;
  int show = kShowStateShow;
};

class Programs {
 public:
  virtual ~Programs() = default;
  // The system's file-access test: true for an existing file or folder.
  virtual bool fileExists(const std::string& path) = 0;
  virtual void shellExecute(const ShellLaunch& launch) = 0;
  // Starts a command line (program and arguments) with a show state, as WinExec does.
  virtual void winExec(const std::string& commandLine, int show) = 0;
};

Programs& systemPrograms();

}  // namespace ofc
