/*
 * Decides whether the companion messenger can take a command and sends it to it. sendMsgToWendtalk
 * checks the running process first and, only when none is found, the window named by ImHwnd; it
 * then compares UserId with the asked user and sends a copy-data record to the Hwnd window. Every
 * check rereads main.ini through readMainIni, so nothing is kept between calls. The flavour picks
 * the title length, the case rule and the record layout.
 */
#include "desktop/messenger.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace ofc {
namespace {

constexpr const char* kMessengerProcess = "wendtalk.exe";
constexpr const char* kSection = "Config";
constexpr size_t kNpapiTitleUnits = 128;
constexpr size_t kActiveXTitleUnits = 80;

// UTF-8 bytes of other characters never fall in the ASCII range, so folding byte by byte is
// safe.
bool equalIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // Adding 32 maps 'A'..'Z' onto 'a'..'z'; every other byte compares as it is.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A key of main.ini; empty text when it, its section or the file is missing, and when the
// companion folder is unknown (a bare file name would read some other folder's file).
std::string readMainIni(const Companion& companion, const char* key) {
  // The folder is joined directly to "main.ini" with no separator added.
  if (companion.companionFolder.empty()) return std::string();
  return companion.platform.ini->getString(kSection, key, "",
                                           companion.companionFolder + "main.ini");
}

WindowHandle windowHandle(const std::string& text) {
  size_t i = text.find_first_not_of(" \t\n\v\f\r");
  if (i == std::string::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  // The negative limit is one more than the positive one, so "-9999999999" saturates at 2147483648
  // and negates to the type's minimum, while "9999999999" stops at its maximum.
  const int64_t limit = negative ? -int64_t{std::numeric_limits<WindowHandle>::min()}
                                 : int64_t{std::numeric_limits<WindowHandle>::max()};
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = std::min(limit, magnitude * 10 + (text[i] - '0'));
  }
  // Text with no digits after the blanks and sign leaves magnitude 0, which is handle 0.
  return static_cast<WindowHandle>(negative ? -magnitude : magnitude);
}

bool isBlank(char c) {
  // Space, or any of tab, line feed, vertical tab, form feed and carriage return (9 through 13).
  return c == ' ' || (c >= '\t' && c <= '\r');
}

void appendUtf16Le(std::string& bytes, std::u16string_view text) {
  for (const char16_t unit : text) {
    // Low byte first, then high byte: 'A' (0x0041) becomes 0x41, 0x00.
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
}

}  // namespace

bool isMessengerRunning(const Companion& companion) {
  for (const std::string& name : companion.platform.processes->runningProcessNames()) {
    if (equalIgnoringAsciiCase(name, kMessengerProcess)) return true;
  }
  return false;
}

bool isMessengerWindowAlive(const Companion& companion) {
  const WindowHandle window = windowHandle(readMainIni(companion, "ImHwnd"));
  const bool npapi = companion.flavour.isNpapi();
  const std::string title =
      companion.platform.windows->windowText(window, npapi ? kNpapiTitleUnits : kActiveXTitleUnits);
  // NPAPI counts a title made only of blanks as alive; ActiveX does not.
  if (npapi) return !title.empty();
  for (const char c : title) {
    if (!isBlank(c)) return true;
  }
  return false;
}

bool isSameUser(const Companion& companion, const std::string& userId) {
  const std::string signedIn = readMainIni(companion, "UserId");
  const std::string asked = untilNul(userId);
  return companion.flavour.isNpapi() ? equalIgnoringAsciiCase(signedIn, asked) : signedIn == asked;
}

WindowHandle readTargetWindow(const Companion& companion) {
  return windowHandle(readMainIni(companion, "Hwnd"));
}

std::string commandRecordBytes(const Companion& companion, const std::string& command) {
  std::string bytes;
  if (companion.flavour.isActiveX()) {
    appendUtf16Le(bytes, utf8ToUtf16(untilNul(command)));
    // Two zero bytes end the ActiveX record, so it is (units + 1) * 2 bytes long.
    bytes.append(2, '\0');
    return bytes;
  }
  std::u16string text = utf8ToUtf16(commandText(companion, command));
  // 1023 units take 2046 bytes, so the text always fits inside the 4096-byte record.
  if (text.size() > kNpapiCommandMaxUnits) text.resize(kNpapiCommandMaxUnits);
  appendUtf16Le(bytes, text);
  // The rest of the buffer is zero; the record declares only its first part.
  bytes.resize(kNpapiCommandRecordBytes, '\0');
  return bytes;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the script member's own parameters
int sendMsgToWendtalk(const Companion& companion, const std::string& strUserId,
                      const std::string& strCommand) {
  // The window check runs only when no messenger process is found.
  if (!isMessengerRunning(companion) && !isMessengerWindowAlive(companion)) {
    return kMessengerNotRunning;
  }
  if (!isSameUser(companion, strUserId)) return kOtherUserSignedIn;
  // The send's outcome is not looked at; 100 follows whatever it did.
  companion.platform.windows->sendCopyData(readTargetWindow(companion), kCommandMessageData,
                                           commandRecordBytes(companion, strCommand));
  return kMessageSent;
}

}  // namespace ofc
