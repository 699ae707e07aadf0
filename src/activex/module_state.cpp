/*
 * Holds the library's process-wide state. The ProcessState and the type library are created on
 * first use and never freed, and one counter of live objects and locks answers DllCanUnloadNow.
 * The module handle is found from that counter's address, so it names this library, not the host
 * executable.
 */
#include "activex/module_state.h"

#include <windows.h>

namespace ofc::ax {
namespace {

LONG moduleUsers = 0;

}  // namespace

ProcessState& processState() {
  // Allocated and never deleted, so no destructor runs when the library or process unloads.
  static ProcessState* state = new ProcessState(Flavour::activeX(), systemPlatform());
  return *state;
}

HMODULE moduleHandle() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&moduleUsers), &module);
  return module;
}

std::wstring modulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(moduleHandle(), path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    // A length equal to the buffer size means truncation, so the buffer doubles: 260, 520, 1040
    // and so on.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

void lockModule() {
  InterlockedIncrement(&moduleUsers);
}

void unlockModule() {
  InterlockedDecrement(&moduleUsers);
}

bool moduleInUse() {
  // Exchanging 0 for 0 reads the counter atomically without changing it.
  return InterlockedCompareExchange(&moduleUsers, 0, 0) != 0;
}

ITypeLib* typeLibrary() {
  static ITypeLib* library = []() -> ITypeLib* {
    ITypeLib* loaded = nullptr;
    if (FAILED(LoadTypeLibEx(modulePath().c_str(), REGKIND_NONE, &loaded))) return nullptr;
    return loaded;
  }();
  return library;
}

ITypeInfo* typeInfoOf(const GUID& id) {
  ITypeLib* library = typeLibrary();
  ITypeInfo* info = nullptr;
  if (!library || FAILED(library->GetTypeInfoOfGuid(id, &info))) return nullptr;
  return info;
}

}  // namespace ofc::ax
