#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/ini_files.h"

namespace ofc {
namespace {

constexpr std::string_view kBlanks = " \t\r\v\f";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kNewLine = "\r\n";
constexpr size_t kNotFound = static_cast<size_t>(-1);

std::string_view trim(std::string_view s) {
  const size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// One line of the file with its own line end ("\r\n", "\n", or none on an unterminated last
// line), so that untouched lines are written back exactly as read.
struct Line {
  std::string text;
  std::string end;
};

struct IniText {
  bool bom = false;
  std::vector<Line> lines;
};

// Reads the file; false when it cannot be opened.
bool load(const std::string& path, IniText& ini) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  const std::string content((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
  std::string_view rest = content;
  if (rest.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
    ini.bom = true;
    rest.remove_prefix(kUtf8Bom.size());
  }
  while (!rest.empty()) {
    const size_t newline = rest.find('\n');
    Line line;
    if (newline == std::string_view::npos) {
      line.text = std::string(rest);
      rest = {};
    } else {
      const bool crlf = newline > 0 && rest[newline - 1] == '\r';
      line.text = std::string(rest.substr(0, crlf ? newline - 1 : newline));
      line.end = crlf ? "\r\n" : "\n";
      rest.remove_prefix(newline + 1);
    }
    ini.lines.push_back(std::move(line));
  }
  return true;
}

// "[name]": the name between the bracket and the last ']', trimmed.
bool sectionHeader(std::string_view line, std::string_view& name) {
  const std::string_view t = trim(line);
  if (t.empty() || t.front() != '[') return false;
  const size_t close = t.rfind(']');
  if (close == std::string_view::npos || close == 0) return false;
  name = trim(t.substr(1, close - 1));
  return true;
}

// "key=value" outside comments; the key is the trimmed text before the first '='.
bool keyLine(std::string_view line, std::string_view& key) {
  const std::string_view t = trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '[') return false;
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  key = trim(line.substr(0, equals));
  return true;
}

// The first line holding the key in a section of that name.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): section then key, as every INI call
size_t findKey(const IniText& ini, std::string_view section, std::string_view key) {
  bool inSection = false;
  for (size_t i = 0; i < ini.lines.size(); ++i) {
    std::string_view name;
    if (sectionHeader(ini.lines[i].text, name)) {
      inSection = sameName(name, section);
    } else if (inSection && keyLine(ini.lines[i].text, name) && sameName(name, key)) {
      return i;
    }
  }
  return kNotFound;
}

// The line after which a new key of the section goes: its last key line, or its header when it
// has no keys yet; kNotFound when the file has no such section.
size_t insertionPoint(const IniText& ini, std::string_view section) {
  size_t point = kNotFound;
  for (size_t i = 0; i < ini.lines.size(); ++i) {
    std::string_view name;
    if (sectionHeader(ini.lines[i].text, name)) {
      if (point != kNotFound) break;
      if (sameName(name, section)) point = i;
    } else if (point != kNotFound && keyLine(ini.lines[i].text, name)) {
      point = i;
    }
  }
  return point;
}

// The value of a key line as the system reads it: trimmed, and one pair of enclosing double
// quotes removed.
std::string readValue(std::string_view line) {
  std::string_view value = trim(line.substr(line.find('=') + 1));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

// Leading blanks, an optional sign, then decimal digits or "0x" and hex digits, up to the first
// other character. Overflow wraps as it does on the system.
int parseProfileInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && kBlanks.find(text[i]) != std::string_view::npos) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint32_t base = 10;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  uint32_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      break;
    }
    if (digit >= base) break;
    value = value * base + digit;
  }
  return static_cast<int>(negative ? 0u - value : value);
}

bool writeAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes the text to a new file beside the target and renames it over the target, so readers
// see either the old or the new file, never a part.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): path then content, as every file write
bool replaceFile(const std::string& path, const std::string& content) {
  static std::atomic<unsigned> counter{0};
  struct stat old {};
  const bool existed = ::stat(path.c_str(), &old) == 0;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = path + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = writeAll(fd, content);
  if (ok && existed) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

std::string serialize(const IniText& ini) {
  std::string out = ini.bom ? std::string(kUtf8Bom) : std::string();
  for (const Line& line : ini.lines) out += line.text + line.end;
  return out;
}

// Inserts lines before index `at`; the line before them gets a line end if it had none.
void insertLines(IniText& ini, size_t at, const std::vector<Line>& lines) {
  if (at > 0 && ini.lines[at - 1].end.empty()) ini.lines[at - 1].end = std::string(kNewLine);
  ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(at), lines.begin(), lines.end());
}

bool hasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

class PosixIniFiles : public IniFiles {
 public:
  int getInt(const std::string& section, const std::string& key, int def,
             const std::string& path) override {
    std::string value;
    // An empty value counts as missing, as on the system.
    if (!lookup(section, key, path, value) || value.empty()) return def;
    return parseProfileInt(value);
  }

  std::string getString(const std::string& section, const std::string& key, const std::string& def,
                        const std::string& path) override {
    std::string value;
    return lookup(section, key, path, value) ? value : def;
  }

  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the private-profile call's order
  bool writeString(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& path) override {
    const std::string_view sectionName = trim(section);
    const std::string_view keyName = trim(key);
    // Such names or values could not be read back as written: a key line that starts with ';'
    // or '[' reads as a comment or a section header.
    if (keyName.empty() || keyName.front() == ';' || keyName.front() == '[' ||
        keyName.find('=') != std::string_view::npos || hasLineBreak(section) || hasLineBreak(key) ||
        hasLineBreak(value)) {
      return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    IniText ini;
    load(path, ini);
    const std::string keyText = std::string(keyName) + "=" + value;

    const size_t found = findKey(ini, sectionName, keyName);
    if (found != kNotFound) {
      std::string& text = ini.lines[found].text;
      const size_t equals = text.find('=');
      const size_t valueStart = std::min(text.find_first_not_of(kBlanks, equals + 1), text.size());
      text = text.substr(0, valueStart) + value;
    } else if (const size_t point = insertionPoint(ini, sectionName); point != kNotFound) {
      insertLines(ini, point + 1, {{keyText, std::string(kNewLine)}});
    } else {
      std::vector<Line> added;
      if (!ini.lines.empty() && !trim(ini.lines.back().text).empty()) {
        added.push_back({"", std::string(kNewLine)});
      }
      added.push_back({"[" + std::string(sectionName) + "]", std::string(kNewLine)});
      added.push_back({keyText, std::string(kNewLine)});
      insertLines(ini, ini.lines.size(), added);
    }
    return replaceFile(path, serialize(ini));
  }

 private:
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the private-profile call's order
  bool lookup(const std::string& section, const std::string& key, const std::string& path,
              std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    IniText ini;
    if (!load(path, ini)) return false;
    const size_t found = findKey(ini, trim(section), trim(key));
    if (found == kNotFound) return false;
    value = readValue(ini.lines[found].text);
    return true;
  }

  std::mutex mutex_;
};

}  // namespace

IniFiles& systemIniFiles() {
  static PosixIniFiles files;
  return files;
}

}  // namespace ofc
