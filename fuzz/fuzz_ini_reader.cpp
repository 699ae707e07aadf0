// Fuzz target: the POSIX INI reader and writer (src/platform/posix/ini_files_posix.cpp) on any
// file content and any section, key and value. Reads must not fail on any file; a write that
// reports success must read back as the system reads a value (trimmed, one pair of enclosing
// double quotes removed), and must leave another key's value as it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz_process.h"
#include "platform/ini_files.h"

namespace {

constexpr std::string_view kBlanks = " \t\r\v\f";

// A value as a read gives it back after it was written.
std::string asRead(std::string_view value) {
  const size_t first = value.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  value = value.substr(first, value.find_last_not_of(kBlanks) - first + 1);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

// Section and key names the way the reader compares them: trimmed, ASCII case ignored.
std::string nameOf(std::string_view name) {
  const size_t first = name.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  std::string folded(name.substr(first, name.find_last_not_of(kBlanks) - first + 1));
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return folded;
}

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "INI reader: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ofc::fuzz::TempFolder folder;
  static const std::string path = folder.path() + "fuzz.ini";
  ofc::IniFiles& ini = ofc::systemIniFiles();

  FuzzedDataProvider input(data, size);
  const std::string section = input.ConsumeRandomLengthString(40);
  const std::string key = input.ConsumeRandomLengthString(40);
  const std::string value = input.ConsumeRandomLengthString(80);
  const std::string otherSection = input.ConsumeRandomLengthString(40);
  const std::string otherKey = input.ConsumeRandomLengthString(40);
  const std::string content = input.ConsumeRemainingBytesAsString();
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    check(static_cast<bool>(file), "cannot write the file");
  }

  ini.getInt(section, key, -7, path);
  const std::string otherBefore = ini.getString(otherSection, otherKey, "<none>", path);
  if (ini.writeString(section, key, value, path)) {
    check(ini.getString(section, key, "<none>", path) == asRead(value),
          "a written value does not read back");
    const bool sameKey = nameOf(section) == nameOf(otherSection) && nameOf(key) == nameOf(otherKey);
    if (!sameKey) {
      check(ini.getString(otherSection, otherKey, "<none>", path) == otherBefore,
            "a write changed another key");
    }
  }
  return 0;
}
