#include "log_report.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <system_error>
#include <vector>

#include "display_text.h"
#include "store/diagnostic_log.h"

namespace ofc {
namespace {

namespace fs = std::filesystem;

// Enough for far more than the lines shown, however long the lines a user's log holds.
constexpr std::streamoff kTailBytes = 256 * 1024;

// The events a log at level error holds; the setup program's, by their outcome.
bool isErrorLine(const std::vector<std::string>& fields) {
  if (fields.size() < 5) return false;
  if (fields[2] == "setup") return fields.size() > 5 && isSetupFailure(fields[5]);
  const std::string& event = fields[4];
  return event == "method-failed" || event == "lock-wait-ran-out" || event == "store-open-failed" ||
         event == "log-level-unknown";
}

std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = line.find(separator, start)) != std::string::npos; start = end + 1) {
    parts.push_back(line.substr(start, end - start));
  }
  parts.push_back(line.substr(start));
  return parts;
}

// The whole lines in the last kTailBytes of the file.
std::vector<std::string> tailLines(const std::string& path) {
  std::ifstream file(fs::u8path(path), std::ios::binary);
  if (!file) return {};
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  const std::streamoff start = size > kTailBytes ? size - kTailBytes : 0;
  file.seekg(start);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines = split(bytes, '\n');
  lines.pop_back();  // after the last newline: nothing, or a line being written
  if (start > 0 && !lines.empty()) lines.erase(lines.begin());  // cut short at its start
  return lines;
}

void collectErrorLines(const std::string& path, std::vector<std::string>& shown) {
  for (const std::string& line : tailLines(path)) {
    const std::vector<std::string> fields = split(line, '\t');
    if (!isErrorLine(fields)) continue;
    // Each field again as the log writes it, so a file changed by hand shows no raw control
    // characters either.
    std::string text;
    for (const std::string& field : fields) text += (text.empty() ? "" : "\t") + logField(field);
    shown.push_back(text);
  }
}

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Error:
      return "error";
    case LogLevel::Info:
      return "info";
    case LogLevel::Off:
      break;
  }
  return "off";
}

}  // namespace

void printLogReport(const std::string& storeFolder, IniFiles& ini, std::ostream& out) {
  const LogSettings settings = readLogSettings(ini, storeFolder);
  const std::string path = storeFolder + kLogFileName;
  const std::string movedPath = storeFolder + kMovedLogFileName;
  std::error_code error;
  const bool present =
      fs::exists(fs::u8path(path), error) || fs::exists(fs::u8path(movedPath), error);
  if (settings.level == LogLevel::Off && !present) {
    out << "log: off\n";
    return;
  }
  out << "log: " << displayText(path) << " level " << levelName(settings.level) << "\n";
  std::vector<std::string> lines;
  collectErrorLines(movedPath, lines);
  collectErrorLines(path, lines);
  const size_t first = lines.size() > kReportedErrorLines ? lines.size() - kReportedErrorLines : 0;
  out << "last error lines: " << lines.size() - first << "\n";
  for (size_t i = first; i < lines.size(); ++i) out << "  " << lines[i] << "\n";
}

}  // namespace ofc
