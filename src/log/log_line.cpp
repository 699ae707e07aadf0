/*
 * Builds the log level settings and the text of one log line. Both logLine forms go through
 * lineOf; the domain and each figure pass logField, which normalises the UTF-8 through a UTF-16
 * round trip, cuts it to 320 bytes at a character boundary and escapes it. The time comes from
 * timeText; writer and event are written as given.
 */
#include "log/log_line.h"

#include <cctype>
#include <cstdio>

#include "platform/code_pages.h"

namespace ofc {
namespace {

// Long enough for any domain (259 bytes), page host, version text or SQLite message; a longer
// field is cut.
constexpr size_t kFieldBytes = 320;

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  // The byte goes through unsigned char because std::tolower takes only values of unsigned char or
  // EOF.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string timeText(const LocalTime& t) {
  char buffer[64];
  // snprintf bounds the text to the buffer; each part is zero-padded, so the time column keeps one
  // width for four-digit years.
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day,
                t.hour, t.minute, t.second, t.millisecond);
  return buffer;
}

}  // namespace

LogSettings logSettingsFromLevel(std::string_view levelText) {
  LogSettings settings;
  const std::string level = lowerAscii(levelText);
  // An empty level leaves the defaults: level Off and no unknown text.
  if (level.empty()) return settings;
  if (level == "info") {
    settings.level = LogLevel::Info;
  } else {
    settings.level = LogLevel::Error;
    // The original text is kept with its case, so "Debug" logs at Error and reports "Debug".
    if (level != "error") settings.unknownLevel = std::string(levelText);
  }
  return settings;
}

std::string logField(std::string_view utf8Text) {
  // Through UTF-16 and back: a byte that is no character does not reach the file as it is.
  const std::string valid = utf16ToUtf8(utf8ToUtf16(utf8Text));
  std::string field;
  // Cut at a character boundary, so the line stays UTF-8.
  for (const char c : cutUtf8(valid, kFieldBytes)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      field += "\\\\";
    } else if (c == '\t') {
      field += "\\t";
    } else if (c == '\n') {
      field += "\\n";
    } else if (c == '\r') {
      field += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      field += escaped;
    } else {
      field += c;
    }
  }
  return field;
}

bool isSetupFailure(std::string_view outcome) {
  return outcome == "failed" || outcome == "cancelled" || outcome == "incomplete";
}

namespace {

template <typename Figures>
std::string lineOf(const LocalTime& time, unsigned long processId, std::string_view writer,
                   std::string_view domainUtf8, std::string_view event, const Figures& figures) {
  std::string line = timeText(time);
  line += '\t';
  line += std::to_string(processId);
  line += '\t';
  line += writer;
  line += '\t';
  // The placeholder is written only for an empty domain; any given domain is escaped.
  line += domainUtf8.empty() ? std::string("(no domain)") : logField(domainUtf8);
  line += '\t';
  line += event;
  for (const std::string_view figure : figures) {
    line += '\t';
    line += logField(figure);
  }
  // One newline ends the line; logField turns every newline inside a field into "\n".
  line += '\n';
  return line;
}

}  // namespace

std::string logLine(const LocalTime& time, unsigned long processId, std::string_view writer,
                    std::string_view domainUtf8, std::string_view event,
                    std::initializer_list<std::string_view> figures) {
  return lineOf(time, processId, writer, domainUtf8, event, figures);
}

std::string logLine(const LocalTime& time, unsigned long processId, std::string_view writer,
                    std::string_view domainUtf8, std::string_view event,
                    const std::vector<std::string>& figures) {
  return lineOf(time, processId, writer, domainUtf8, event, figures);
}

}  // namespace ofc
