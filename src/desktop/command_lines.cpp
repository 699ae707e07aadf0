/*
 * Builds the texts that the companion operations pass to program starts, and checks page text
 * before it is opened as an address.
 */
#include "desktop/command_lines.h"

namespace ofc {
namespace {

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i];
    // Only the text is lowered, and only ASCII letters, so the prefix must be given in lower case.
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string bookingCommandLine(const std::string& strBusinessType,
                               const std::string& strTransportType,
                               const std::string& strBookingData) {
  return "Booking###" + strBusinessType + "###" + strTransportType + "###" + strBookingData;
}

std::string quoteArgument(const std::string& text) {
  // Empty text is still quoted, as a pair of quotes, so it remains one argument.
  if (!text.empty() && text.find_first_of(" \t\n\v\"") == std::string::npos) return text;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count double before a quote; elsewhere they are plain characters.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

bool isWebAddress(const std::string& text) {
  size_t schemeLength = 0;
  if (startsWithIgnoringCase(text, "http://")) {
    schemeLength = 7;
  } else if (startsWithIgnoringCase(text, "https://")) {
    schemeLength = 8;
  } else {
    return false;
  }
  if (text.size() == schemeLength) return false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The whole text is scanned, scheme included; bytes 0x80 and above pass.
    if (byte <= 0x20 || byte == 0x7F || c == '"') return false;
  }
  return true;
}

}  // namespace ofc
