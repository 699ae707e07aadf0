// Runs PluginSetup.exe as a person at the screen would, and reports what it showed:
//   setup_driver run [--appdata DIR] [--hold FILE] [--release-after N] [--status-file INI]
//                    [--answers retry,cancel,ok...] [--timeout-ms N]
//                    [--clean-registry-after N] [--registration-at-status N]
//                    [--lock-store DB]
//                    (-- PROGRAM [ARGUMENT TEXT] | --entry-command VALUE)
//     starts PROGRAM with the argument text exactly as given (or the command line that the
//     value VALUE of the product's Programs and Features entry holds, as Windows runs it), finds
//     each message box of that
//     process (dialog class "#32770") from outside, prints one line per box and presses the next
//     answer (retry, cancel, ok, yes, no; OK once the list is used up). With --hold the driver
//     first opens FILE without sharing, as a running browser holds the plug-in, and closes it after
//     the N-th box. With --lock-store the driver holds DB's SQLite lock in an exclusive
//     transaction all through the run, as a browser writing at that moment would (with the
//     sqlite3.dll beside PROGRAM), and rolls it back at the end. With --appdata the program sees
//     that APPDATA ("-": none at all). With
//     --clean-registry-after N the plug-in key is deleted once the N-th box is answered. With
//     --registration-at-status N the control's registration is read the first time the status
//     file reads N, and again while each box shows: always after the status, so that a
//     registration still missing then was missing when the status was written. Lines (UTF-8,
//     tabs between the fields):
//       window <client size> <button text> <button x,y,size>   (once, at the first box)
//       status <ms since start> <N> <registration>              (with --registration-at-status)
//       box <ms since start> <status in the INI, or -> <the setup window's caption>
//           <the box's caption> <text, CR and LF as \r \n>
//       registration <registration>                             (with --registration-at-status)
//       exit <ms since start>
//   setup_driver registry       prints the HKCU "Path" value of the Mozilla plug-in key, or
//                               <missing>
//   setup_driver registration   prints "registration <registration>" as it is now
//   setup_driver entry          prints the product's Programs and Features entry, one
//                               "name<TAB>value" line a value in a fixed order (numbers in
//                               decimal), or "entry<TAB><missing>"
//   setup_driver clean          deletes the plug-in key and the entry
//   setup_driver appdata        prints the APPDATA of this process
// <registration> is what a client of the control finds under HKEY_CLASSES_ROOT, each field
// <missing> when absent: the default value of the class's InprocServer32 key, the class id
// that the ProgID names, and the path registered for the type library (version 1.0, locale
// 409, win32).
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kPluginKey = L"Software\\MozillaPlugins\\@CLIENT/QUORVANE";
// The control's COM identity, as its registration writes it.
constexpr const wchar_t* kControlServerKey =
    L"CLSID\\{D185F10B-07E5-41E0-838F-98F4CFA3B6EE}\\InprocServer32";
constexpr const wchar_t* kControlProgIdKey = L"QUORVANEOFFLINEC.QuorvaneOfflineCCtrl.1\\CLSID";
constexpr const wchar_t* kTypeLibraryKey =
    L"TypeLib\\{3D593F0F-42EA-447E-8EB2-C44FD15CE959}\\1.0\\409\\win32";
constexpr const wchar_t* kEntryKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QuorvaneOfflineCache";
constexpr const wchar_t* kEntryTexts[] = {
    L"DisplayName", L"DisplayVersion",  L"Publisher",           L"InstallLocation",
    L"DisplayIcon", L"UninstallString", L"QuietUninstallString"};
constexpr const wchar_t* kEntryNumbers[] = {L"NoModify", L"NoRepair", L"EstimatedSize"};

void print(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), size, nullptr, nullptr);
  bytes.back() = '\n';
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

// A registry value of type REG_SZ, or <missing>.
std::wstring registryText(HKEY root, const wchar_t* key, const wchar_t* name) {
  wchar_t value[2048] = {};
  DWORD size = sizeof(value);
  const bool found =
      RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, value, &size) == ERROR_SUCCESS;
  return found ? value : L"<missing>";
}

// The entry's lines; a number of the wrong type reads as <not a DWORD>.
std::vector<std::wstring> entry() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kEntryKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return {L"entry\t<missing>"};
  }
  RegCloseKey(key);
  std::vector<std::wstring> lines;
  for (const wchar_t* name : kEntryTexts) {
    lines.push_back(std::wstring(name) + L"\t" + registryText(HKEY_CURRENT_USER, kEntryKey, name));
  }
  for (const wchar_t* name : kEntryNumbers) {
    DWORD number = 0;
    DWORD size = sizeof(number);
    const bool found = RegGetValueW(HKEY_CURRENT_USER, kEntryKey, name, RRF_RT_REG_DWORD, nullptr,
                                    &number, &size) == ERROR_SUCCESS;
    lines.push_back(std::wstring(name) + L"\t" +
                    (found ? std::to_wstring(number) : L"<not a DWORD>"));
  }
  return lines;
}

std::wstring registration() {
  return registryText(HKEY_CLASSES_ROOT, kControlServerKey, nullptr) + L"\t" +
         registryText(HKEY_CLASSES_ROOT, kControlProgIdKey, nullptr) + L"\t" +
         registryText(HKEY_CLASSES_ROOT, kTypeLibraryKey, nullptr);
}

std::wstring statusIn(const std::wstring& statusFile) {
  if (statusFile.empty()) return L"-";
  wchar_t value[32] = {};
  GetPrivateProfileStringW(L"webcontrols", L"status", L"-", value, 32, statusFile.c_str());
  return value;
}

std::wstring windowText(HWND window) {
  wchar_t buffer[4096];
  const int length = GetWindowTextW(window, buffer, 4096);
  return std::wstring(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

std::wstring className(HWND window) {
  wchar_t buffer[64];
  const int length = GetClassNameW(window, buffer, 64);
  return std::wstring(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

struct BoxSearch {
  DWORD process;
  HWND found;
};

BOOL CALLBACK findBox(HWND window, LPARAM search) {
  auto* wanted = reinterpret_cast<BoxSearch*>(search);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != wanted->process || !IsWindowVisible(window) || className(window) != L"#32770") {
    return TRUE;
  }
  wanted->found = window;
  return FALSE;
}

// The setup's own window: the process's captioned top-level window that is not a dialog box.
BOOL CALLBACK findMainWindow(HWND window, LPARAM search) {
  auto* wanted = reinterpret_cast<BoxSearch*>(search);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  if (process != wanted->process || (style & WS_CAPTION) != WS_CAPTION ||
      className(window) == L"#32770") {
    return TRUE;
  }
  wanted->found = window;
  return FALSE;
}

BOOL CALLBACK findButton(HWND child, LPARAM button) {
  if (className(child) != L"Button") return TRUE;
  *reinterpret_cast<HWND*>(button) = child;
  return FALSE;
}

// "window <client size> <button text> <button place and size>", in pixels. (The font cannot be
// read from another process: its handle is the setup's own.)
std::wstring describe(HWND window) {
  RECT client = {};
  GetClientRect(window, &client);
  std::wstring line =
      L"window\t" + std::to_wstring(client.right) + L"x" + std::to_wstring(client.bottom);
  HWND button = nullptr;
  EnumChildWindows(window, findButton, reinterpret_cast<LPARAM>(&button));
  if (!button) return line + L"\tno button";
  RECT place = {};
  GetWindowRect(button, &place);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
  return line + L"\t" + windowText(button) + L"\t" + std::to_wstring(place.left) + L"," +
         std::to_wstring(place.top) + L"," + std::to_wstring(place.right - place.left) + L"x" +
         std::to_wstring(place.bottom - place.top);
}

// The message is the box's one static control with text (the icon has none).
BOOL CALLBACK findText(HWND child, LPARAM text) {
  if (className(child) != L"Static") return TRUE;
  std::wstring value = windowText(child);
  if (value.empty()) return TRUE;
  *reinterpret_cast<std::wstring*>(text) = std::move(value);
  return FALSE;
}

std::wstring escaped(const std::wstring& text) {
  std::wstring result;
  for (wchar_t c : text) {
    if (c == L'\r') {
      result += L"\\r";
    } else if (c == L'\n') {
      result += L"\\n";
    } else {
      result += c;
    }
  }
  return result;
}

int buttonId(const std::wstring& name) {
  if (name == L"retry") return IDRETRY;
  if (name == L"cancel") return IDCANCEL;
  if (name == L"ok") return IDOK;
  if (name == L"yes") return IDYES;
  if (name == L"no") return IDNO;
  return 0;
}

std::vector<std::wstring> split(const std::wstring& list) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  while (start <= list.size() && !list.empty()) {
    const size_t end = list.find(L',', start);
    parts.push_back(list.substr(start, end == std::wstring::npos ? end : end - start));
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return parts;
}

// The current environment with APPDATA replaced, or removed when `appData` is "-".
std::wstring environmentWith(const std::wstring& appData) {
  std::wstring block;
  wchar_t* strings = GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; *entry; entry += wcslen(entry) + 1) {
    if (_wcsnicmp(entry, L"APPDATA=", 8) != 0) block.append(entry).push_back(L'\0');
  }
  FreeEnvironmentStringsW(strings);
  if (appData != L"-") block.append(L"APPDATA=" + appData).push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

std::string utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), size, nullptr, nullptr);
  bytes.resize(static_cast<size_t>(size - 1));
  return bytes;
}

// A store's SQLite lock, held from construction to destruction by an exclusive transaction.
class StoreLock {
 public:
  StoreLock(const std::wstring& sqliteLibrary, const std::wstring& store)
      : library_(LoadLibraryW(sqliteLibrary.c_str())) {
    if (!library_) return;
    open_ =
        reinterpret_cast<Open>(reinterpret_cast<void*>(GetProcAddress(library_, "sqlite3_open")));
    exec_ =
        reinterpret_cast<Exec>(reinterpret_cast<void*>(GetProcAddress(library_, "sqlite3_exec")));
    close_ =
        reinterpret_cast<Close>(reinterpret_cast<void*>(GetProcAddress(library_, "sqlite3_close")));
    if (!open_ || !exec_ || !close_ || open_(utf8(store).c_str(), &database_) != 0) return;
    held_ = exec_(database_, "BEGIN EXCLUSIVE; INSERT INTO domain_stamp VALUES ('lock', 'held')",
                  nullptr, nullptr, nullptr) == 0;
  }
  ~StoreLock() {
    if (held_) exec_(database_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (database_) close_(database_);
    if (library_) FreeLibrary(library_);
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  bool held() const { return held_; }

 private:
  using Open = int (*)(const char*, void**);
  using Exec = int (*)(void*, const char*, void*, void*, char**);
  using Close = int (*)(void*);
  HMODULE library_;
  Open open_ = nullptr;
  Exec exec_ = nullptr;
  Close close_ = nullptr;
  void* database_ = nullptr;
  bool held_ = false;
};

int run(const std::vector<std::wstring>& options) {
  std::wstring appData, hold, statusFile, registrationStatus, entryCommand, lockStore;
  std::vector<std::wstring> answers;
  int releaseAfter = 0;
  int cleanAfter = 0;
  DWORD timeout = 30000;
  size_t i = 0;
  for (; i < options.size() && options[i] != L"--"; ++i) {
    const std::wstring& option = options[i];
    if (i + 1 >= options.size()) return 2;
    const std::wstring& value = options[++i];
    if (option == L"--appdata") {
      appData = value;
    } else if (option == L"--hold") {
      hold = value;
    } else if (option == L"--release-after") {
      releaseAfter = _wtoi(value.c_str());
    } else if (option == L"--clean-registry-after") {
      cleanAfter = _wtoi(value.c_str());
    } else if (option == L"--status-file") {
      statusFile = value;
    } else if (option == L"--registration-at-status") {
      registrationStatus = value;
    } else if (option == L"--answers") {
      answers = split(value);
    } else if (option == L"--lock-store") {
      lockStore = value;
    } else if (option == L"--entry-command") {
      entryCommand = value;
    } else if (option == L"--timeout-ms") {
      timeout = static_cast<DWORD>(_wtoi(value.c_str()));
    } else {
      return 2;
    }
  }
  std::wstring commandLine;
  if (!entryCommand.empty()) {
    commandLine = registryText(HKEY_CURRENT_USER, kEntryKey, entryCommand.c_str());
  } else {
    if (i + 1 >= options.size()) return 2;
    commandLine = L"\"" + options[i + 1] + L"\"";
    if (i + 2 < options.size()) commandLine += L" " + options[i + 2];
  }

  std::unique_ptr<StoreLock> storeLock;
  if (!lockStore.empty()) {
    if (!entryCommand.empty()) return 2;
    const std::wstring& program = options[i + 1];
    storeLock = std::make_unique<StoreLock>(
        program.substr(0, program.find_last_of(L'\\') + 1) + L"sqlite3.dll", lockStore);
    if (!storeLock->held()) {
      print(L"cannot lock " + lockStore);
      return 2;
    }
  }

  HANDLE held = INVALID_HANDLE_VALUE;
  if (!hold.empty()) {
    held = CreateFileW(hold.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
      print(L"cannot hold " + hold);
      return 2;
    }
  }

  std::wstring environment = appData.empty() ? std::wstring() : environmentWith(appData);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  const DWORD start = GetTickCount();
  if (!CreateProcessW(
          nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
          environment.empty() ? nullptr : environment.data(), nullptr, &startup, &process)) {
    print(L"cannot start " + commandLine);
    return 2;
  }
  CloseHandle(process.hThread);

  int boxes = 0;
  int result = 0;
  bool statusSeen = registrationStatus.empty();
  while (WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT) {
    if (GetTickCount() - start > timeout) {
      print(L"timeout");
      TerminateProcess(process.hProcess, 1);
      result = 1;
      break;
    }
    if (!statusSeen && statusIn(statusFile) == registrationStatus) {
      statusSeen = true;
      print(L"status\t" + std::to_wstring(GetTickCount() - start) + L"\t" + registrationStatus +
            L"\t" + registration());
    }
    BoxSearch search = {process.dwProcessId, nullptr};
    EnumWindows(findBox, reinterpret_cast<LPARAM>(&search));
    if (!search.found) continue;
    std::wstring text;
    EnumChildWindows(search.found, findText, reinterpret_cast<LPARAM>(&text));
    const std::wstring status = statusIn(statusFile);
    BoxSearch main = {process.dwProcessId, nullptr};
    EnumWindows(findMainWindow, reinterpret_cast<LPARAM>(&main));
    if (boxes == 0) print(main.found ? describe(main.found) : L"window\tnone");
    print(L"box\t" + std::to_wstring(GetTickCount() - start) + L"\t" + status + L"\t" +
          (main.found ? windowText(main.found) : L"-") + L"\t" + windowText(search.found) + L"\t" +
          escaped(text));
    if (!registrationStatus.empty()) print(L"registration\t" + registration());
    const std::wstring answer =
        static_cast<size_t>(boxes) < answers.size() ? answers[static_cast<size_t>(boxes)] : L"ok";
    ++boxes;
    const int button = buttonId(answer);
    if (!button || !GetDlgItem(search.found, button)) {
      print(L"no button " + answer);
      TerminateProcess(process.hProcess, 1);
      result = 1;
      break;
    }
    PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(search.found, button)));
    while (IsWindow(search.found) && IsWindowVisible(search.found)) Sleep(5);
    if (held != INVALID_HANDLE_VALUE && boxes == releaseAfter) {
      CloseHandle(held);
      held = INVALID_HANDLE_VALUE;
    }
    if (boxes == cleanAfter) RegDeleteTreeW(HKEY_CURRENT_USER, kPluginKey);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  print(L"exit\t" + std::to_wstring(GetTickCount() - start));
  return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"run") return run(std::vector<std::wstring>(argv + 2, argv + argc));
  if (command == L"registry") {
    print(registryText(HKEY_CURRENT_USER, kPluginKey, L"Path"));
    return 0;
  }
  if (command == L"registration") {
    print(L"registration\t" + registration());
    return 0;
  }
  if (command == L"entry") {
    for (const std::wstring& line : entry()) print(line);
    return 0;
  }
  if (command == L"clean") {
    RegDeleteTreeW(HKEY_CURRENT_USER, kPluginKey);
    RegDeleteTreeW(HKEY_CURRENT_USER, kEntryKey);
    return 0;
  }
  if (command == L"appdata") {
    wchar_t value[MAX_PATH] = {};
    GetEnvironmentVariableW(L"APPDATA", value, MAX_PATH);
    print(value);
    return 0;
  }
  return 2;
}
