/*
 * Lists running processes by executable name, tells whether this process runs under WOW64, and
 * gives its id. Each call to the name list takes a new Toolhelp snapshot and walks it once. The
 * WOW64 function is looked up by name at every call.
 */
#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>

#include "platform/code_pages.h"
#include "platform/processes.h"

namespace ofc {
namespace {

class Win32Processes : public Processes {
 public:
  std::vector<std::string> runningProcessNames() override {
    std::vector<std::string> names;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // A failed snapshot returns an empty list, which looks the same as no processes.
    if (snapshot == INVALID_HANDLE_VALUE) return names;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
      names.push_back(utf16ToUtf8(reinterpret_cast<const char16_t*>(entry.szExeFile)));
    }
    CloseHandle(snapshot);
    return names;
  }

  // Looked up by name at each call: systems before XP SP2 lack the function.
  bool isWow64Process() override {
    using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, PBOOL);
    const HMODULE kernel = GetModuleHandleW(L"kernel32");
    if (!kernel) return false;
    const auto function = reinterpret_cast<IsWow64ProcessFunction>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
    BOOL wow64 = FALSE;
    // A missing function, a failed call and a native process all answer false.
    return function && function(GetCurrentProcess(), &wow64) && wow64;
  }

  unsigned long currentProcessId() override { return GetCurrentProcessId(); }
};

}  // namespace

Processes& systemProcesses() {
  static Win32Processes processes;
  return processes;
}

}  // namespace ofc
