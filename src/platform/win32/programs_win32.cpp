/*
 * Checks whether files exist and starts programs through the shell or CreateProcessW, turning
 * UTF-8 arguments into the wide strings these calls take. No method reports whether a launch
 * succeeded.
 */
#include <io.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <string>

#include "platform/code_pages.h"
#include "platform/programs.h"

namespace ofc {
namespace {

std::wstring wide(const std::string& text) {
  const std::u16string utf16 = utf8ToUtf16(text);
  return std::wstring(utf16.begin(), utf16.end());
}

class Win32Programs : public Programs {
 public:
  // _waccess with mode 0 tests existence only, so a directory counts as well.
  bool fileExists(const std::string& path) override { return _waccess(wide(path).c_str(), 0) == 0; }

  void shellExecute(const ShellLaunch& launch) override {
    // An absent verb or directory is passed as null, so the shell uses its default verb and the
    // current directory.
    const std::wstring verb = launch.verb ? wide(*launch.verb) : std::wstring();
    const std::wstring directory = launch.directory ? wide(*launch.directory) : std::wstring();
    ShellExecuteW(nullptr, launch.verb ? verb.c_str() : nullptr, wide(launch.file).c_str(),
                  wide(launch.parameters).c_str(), launch.directory ? directory.c_str() : nullptr,
                  launch.show);
  }

  // What WinExec does, with the wide call: WinExec itself takes ANSI text, which cannot hold
  // every path.
  void winExec(const std::string& commandLine, int show) override {
    // CreateProcessW may write into its command line, so it gets a modifiable copy rather than
    // c_str().
    std::wstring command = wide(commandLine);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(show);
    PROCESS_INFORMATION process = {};
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process)) {
      // Both handles are closed at once; the child keeps running and nothing waits for it.
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
  }
};

}  // namespace

Programs& systemPrograms() {
  static Win32Programs programs;
  return programs;
}

}  // namespace ofc
